// The console's engagement commands on the real game: recorded reminders, push in and out of the
// handlers and the last mail (`analytics queue` is driven in analytics_test.cpp, where the test
// waits for the queue's worker).
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/program_run.h"

namespace th::test {
namespace {

// Splits at newlines and drops them. The newline that ends the text adds no empty entry, but blank
// lines in between are kept: "a\n\nb\n" gives three entries. Empty text gives none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The checks rely on one output line per script command, so an index into out is the command's
// place in the script: out[0] answers "frames 3", out[11] the second "mail last". A command added
// in the middle shifts the indices after it.
TEST(ConsoleEngagement, CommandsReadAndDriveTheEngagementServices) {
    TempDir dir;
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // console starts.
    std::ofstream(dir.file("settings.json")) << R"({"feedbackMailbox":"feedback@example.test","smtpPassword":"wheelspin"})";
    // The doubled backslash in the SendMail line reaches the file as a backslash and an n, so the
    // command stays on one line.
    std::ofstream(dir.file("script.txt")) << "frames 3\n"
                                             "reminders\n"
                                             "push state\n"
                                             "push receive {\"body\":\"Hello\",\"additionalData\":{\"k\":\"v\"}}\n"
                                             "log count push received: Hello\n"
                                             "push open {\"body\":\"Offer\",\"additionalData\":{\"veldownload\":\"com.maker.rally_500_Rally\"}}\n"
                                             "prefs get Giftpackage\n"
                                             "push open not json\n"
                                             "mail last\n"
                                             "call MailHandler SendMail Skipped \\n Rated stars : 3\n"
                                             "advance 1.5\n"
                                             "mail last\n";
    const ProgramRun run = runProgram(TRAILHAUL_CONSOLE_BIN, dir,
                                      {"--store", dir.file("prefs.sqlite"), "--settings", dir.file("settings.json"),
                                       dir.file("script.txt")});
    // A refused command must not fail the run: the script holds a "push open" that answers with an
    // error, and the status is still 0.
    ASSERT_EQ(run.status, 0) << run.output;
    const auto out = lines(run.output);
    // Stops here on a wrong count, since the lines below index out up to 11.
    ASSERT_EQ(out.size(), 12u) << run.output;
    const auto reminders = nlohmann::json::parse(out[1]);
    ASSERT_EQ(reminders.size(), 13u);
    EXPECT_EQ(reminders.back()["hours"], 720);
    EXPECT_EQ(reminders[0]["title"], "Trailhaul");
    EXPECT_TRUE(reminders[0]["id"].is_number_integer());
    // The delay may fall up to a second short of three hours: it must be over 10,799,000 ms.
    EXPECT_GT(reminders[0]["delayMs"].get<std::int64_t>(), 3 * 3600 * 1000 - 1000);
    EXPECT_EQ(out[2], "registered false");  // no broker in the settings
    EXPECT_EQ(out[3], "ok");
    EXPECT_EQ(out[4], "1");
    EXPECT_EQ(out[5], "ok");
    // Opening the offer stored just the package, the part of "com.maker.rally_500_Rally" before
    // the first underscore.
    EXPECT_EQ(out[6], "string \"com.maker.rally\"");
    EXPECT_EQ(out[7], "error: not a notification: expected a JSON object");
    EXPECT_EQ(out[8], "none");
    const auto mail = nlohmann::json::parse(out[11]);
    EXPECT_EQ(mail["from"], "feedback@example.test");
    EXPECT_EQ(mail["to"], "feedback@example.test");
    EXPECT_EQ(mail["subject"], "Trailhaul Review : 0");
    // The SMTP password from the settings must not show up in the printed mail.
    EXPECT_EQ(out[11].find("wheelspin"), std::string::npos);
}

}  // namespace
}  // namespace th::test
