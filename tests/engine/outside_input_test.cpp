// The shared bounds for outside input: time-out conversion, nesting depth, log escaping.
#include "engine/outside_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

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

}  // namespace
}  // namespace th::outside
