// The desktop link opener: which links reach the system and in what form, and that the opener
// gets the link as one argument with no shell in between.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/desktop_link_opener.h"
#include "support/game_fixture.h"
#include "support/program_run.h"

namespace th::test {
namespace {

struct LinkCase {
    const char* url;
    // The link as the system gets it, or no value when the link is refused.
    std::optional<std::string> opened;
};

class DesktopLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DesktopLinks, AreMappedOrRefused) { EXPECT_EQ(desktopLinkFor(GetParam().url), GetParam().opened); }

// Web links pass unchanged, and a market link becomes an appstream link made from its id alone.
// Refused are other schemes, an empty id, an id with characters such as ";" or a space, and a web
// link with a space in it. The id "null" is an ordinary word here and goes through.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopLinks,
    ::testing::Values(LinkCase{"https://trailhaul.example/privacy", "https://trailhaul.example/privacy"},
                      LinkCase{"http://example.org/a?b=c", "http://example.org/a?b=c"},
                      LinkCase{"market://details?id=com.example.game", "appstream://com.example.game"},
                      LinkCase{"market://details?id=null", "appstream://null"},
                      LinkCase{"market://details?id=a;rm -rf x", std::nullopt},
                      LinkCase{"market://details?id=", std::nullopt},
                      LinkCase{"file:///etc/passwd", std::nullopt},
                      LinkCase{"javascript:alert(1)", std::nullopt},
                      LinkCase{"https://example.org/ --help", std::nullopt}));

TEST(DesktopLinkOpener, HandsTheLinkToTheOpenerAsOneArgument) {
    TempDir dir;
    const std::string record = dir.file("opened.txt");
    const std::string opener = dir.file("fake-open");
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << record << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    DesktopLinkOpener links(opener);
    // Through a shell this would create the file.
    const std::string hostile = "https://example.org/a;touch${IFS}" + dir.file("pwned");
    links.open(hostile);
    links.open("market://details?id=com.example.game");
    links.open("ftp://example.org/");
    std::string text;
    // The opener runs as a program of its own, so its record may appear after open() has returned.
    // The loop looks up to 200 times, 10 ms apart, and ends early at two lines: of the three
    // links, the ftp one is refused and leaves none.
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(record);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
        if (std::count(text.begin(), text.end(), '\n') >= 2) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(text.find("1|" + hostile + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("1|appstream://com.example.game\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("ftp"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("pwned")));
}

// The script asks for the id, restarts the game and asks again, so the output is read as three
// lines: the id, the answer to the restart, and the same id once more. The id has to be 32
// lowercase hexadecimal digits with nothing else on its line.
TEST(ConsoleDevice, IdIsPrintedAloneAndStable) {
    TempDir dir;
    std::ofstream(dir.file("script.txt")) << "device id\nrestart\ndevice id\n";
    const ProgramRun run = runProgram(TRAILHAUL_CONSOLE_BIN, dir, {"--store", dir.file("s.sqlite"), dir.file("script.txt")});
    ASSERT_EQ(run.status, 0);
    std::istringstream lines(run.output);
    std::string first, ok, second;
    std::getline(lines, first);
    std::getline(lines, ok);
    std::getline(lines, second);
    EXPECT_EQ(first.size(), 32u) << run.output;
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(second, first);
}

}  // namespace
}  // namespace th::test
