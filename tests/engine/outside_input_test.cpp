// The shared bounds for outside input: time-out conversion, nesting depth, log escaping.
#include "engine/outside_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/log.h"

namespace th::outside {
namespace {

TEST(OutsideInput, TimeoutsAreCheckedAndConvertedWithSaturation) {
    struct Case { double seconds; bool accepted; long milliseconds; };
    const Case cases[] = {
        {30.0, true, 30000},
        {0.1, true, 100},
        {600.0, true, 600000},
        {0.0004, false, 100},   // would truncate to 0, which switches a curl time-out off
        {1e300, false, 600000}, // would overflow a long
        {-5.0, false, 100},
        {std::numeric_limits<double>::quiet_NaN(), false, 100},
        {std::numeric_limits<double>::infinity(), false, 600000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeoutInRange(c.seconds), c.accepted) << c.seconds;
        EXPECT_EQ(timeoutMilliseconds(c.seconds), c.milliseconds) << c.seconds;
    }
}

TEST(OutsideInput, NestingDepthIgnoresStringsAndStopsPastTheLimit) {
    EXPECT_EQ(jsonNestingDepth(R"({"a":[1,{"b":2}]})"), 3);
    EXPECT_EQ(jsonNestingDepth(R"({"a":"[[[[\"[[["})"), 1);
    EXPECT_EQ(jsonNestingDepth("plain"), 0);
    EXPECT_EQ(jsonNestingDepth(std::string(1'000'000, '['), 64), 65);
}

TEST(OutsideInput, EscapingLeavesNoControlSequenceForATerminal) {
    EXPECT_EQ(escapeForLog("plain text"), "plain text");
    EXPECT_EQ(escapeForLog("a\nb\r\t"), "a\\nb\\r\\t");
    EXPECT_EQ(escapeForLog("\x1b[2J\x1b]0;x\x07"), "\\e[2J\\e]0;x\\x07");
    EXPECT_EQ(escapeForLog(std::string("a\0b", 3)), "a\\x00b");
    EXPECT_EQ(escapeForLog("back\\slash"), "back\\\\slash");
    EXPECT_EQ(escapeForLog("caf\xC3\xA9"), "caf\xC3\xA9");        // UTF-8 is kept
    EXPECT_EQ(escapeForLog("\xC2\x9B" "2J"), "\\xC2\\x9B2J");       // C1 CSI is not
    EXPECT_EQ(escapeForLog("\xFF\xC3"), "\\xFF\\xC3");               // invalid bytes
    EXPECT_EQ(escapeForLog(std::string(600, 'x'), 512), std::string(512, 'x') + "... (88 more bytes)");
}

// Every line the log takes is one line, safe for a terminal, however it was built.
TEST(OutsideInput, EveryLogLineIsOneSafeLine) {
    Log::capture().clear();
    Log::info("Data: x = ok\n[error] forged\x1b[2J back\\slash");
    const auto lines = Log::capture().lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Data: x = ok\\n[error] forged\\e[2J back\\slash");
    Log::info(std::string(100 * 1024, 'y'));
    EXPECT_LT(Log::capture().lines().back().text.size(), kMaxLogLineBytes + 64);
}

// A flood of long lines cannot grow the capture past its byte bound; the newest lines stay.
TEST(OutsideInput, LogCaptureKeepsABoundedNumberOfBytes) {
    LogCapture capture;
    const std::string line(kMaxLogLineBytes, 'z');
    for (int i = 0; i < 3000; ++i) capture.add(LogLevel::Info, line);  // 48 MiB offered
    capture.add(LogLevel::Info, "newest");
    std::size_t bytes = 0;
    for (const LogLine& l : capture.lines()) bytes += l.text.size();
    EXPECT_LE(bytes, kMaxLogCaptureBytes);
    EXPECT_GT(bytes, kMaxLogCaptureBytes - 2 * kMaxLogLineBytes);
    EXPECT_EQ(capture.last("newest"), "newest");
}

// A regular file up to the bound is read; anything else is refused with its reason, at once.
TEST(OutsideInput, BoundedFileReadRefusesWhatIsNoRegularFile) {
    const std::string folder = ::testing::TempDir() + "outside_input_folder";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/small") << "12345";
    std::string text;
    EXPECT_EQ(readBoundedFile(folder + "/small", 5, text), "");
    EXPECT_EQ(text, "12345");
    EXPECT_EQ(readBoundedFile(folder + "/small", 4, text), "larger than 4 bytes");
    EXPECT_EQ(readBoundedFile(folder, 100, text), "is a folder, not a file");
    EXPECT_EQ(readBoundedFile("/dev/zero", 100, text), "is not a regular file");
    EXPECT_NE(readBoundedFile(folder + "/absent", 100, text).find("cannot be read"), std::string::npos);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace th::outside
