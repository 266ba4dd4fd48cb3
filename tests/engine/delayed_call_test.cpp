// Delayed calls by operation name: their deadlines, order, and what survives them.
#include <gtest/gtest.h>

#include "recording_behaviour.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// Frames at 60 per second: frame k ends at exactly k/60 s of scaled time.
struct DelayCase {
    // Seconds of scaled time, counted from a request made before the first frame.
    float delay;
    int frame;  // the first frame whose delayed-call step runs it
};

class DelayedCallDeadline : public ::testing::TestWithParam<DelayCase> {};

// Checks both sides of the deadline: nothing after frame - 1 frames, exactly one call after one
// more.
TEST_P(DelayedCallDeadline, FiresInTheFrameItComesDue) {
    Journal j;
    GameFixture fx({}, false);
    auto& probe = probeObject(fx.rt(), j, "p");
    probe.invoke("Mark", GetParam().delay);
    fx.frames(GetParam().frame - 1);
    EXPECT_TRUE(only(j, "p.mark").empty()) << "delay " << GetParam().delay;
    fx.frames(1);
    EXPECT_EQ(only(j, "p.mark").size(), 1u) << "delay " << GetParam().delay;
}

// Zero delay still means frame 1: the test runs 0 frames first and expects no mark, so invoke
// itself must not make the call. The float 0.1f lies slightly above 0.1, yet its call belongs to
// frame 6, which ends at 6/60 = 0.1 s; rounding must not push it to frame 7.
INSTANTIATE_TEST_SUITE_P(Delays, DelayedCallDeadline,
                         ::testing::Values(DelayCase{0.0f, 1}, DelayCase{0.1f, 6}, DelayCase{0.3f, 18},
                                           DelayCase{0.5f, 30}, DelayCase{0.75f, 45}, DelayCase{1.0f, 60},
                                           DelayCase{6.0f, 360}));

TEST(DelayedCall, RequestsAreNeverMergedAndRunInDueThenRequestOrder) {
    Journal j;
    GameFixture fx({}, false);
    auto& a = probeObject(fx.rt(), j, "a");
    auto& b = probeObject(fx.rt(), j, "b");
    a.invoke("Mark", 0.5f);
    b.invoke("Mark", 0.25f);
    a.invoke("Mark", 0.25f);
    b.invoke("Mark", 0.25f);
    fx.seconds(1);
    Journal marks;
    for (const auto& e : j)
        if (e.find(".mark") != std::string::npos) marks.push_back(e);
    // The three calls due at 0.25 s keep their request order b, a, b, and b's two equal requests
    // both run. The call due at 0.5 s comes last although it was requested first.
    EXPECT_EQ(marks, (Journal{"b.mark", "a.mark", "b.mark", "a.mark"}));
}

TEST(DelayedCall, SurvivesDeactivationAndIsDroppedOnDestruction) {
    Journal j;
    GameFixture fx({}, false);
    auto& kept = fx.rt().createObject("kept");
    auto& keptProbe = kept.add<Probe>(j, "kept");
    auto& gone = fx.rt().createObject("gone");
    auto& goneProbe = gone.add<Probe>(j, "gone");
    keptProbe.invoke("Mark", 0.5f);
    goneProbe.invoke("Mark", 0.5f);
    goneProbe.invoke("Mark", 100.0f);
    kept.setActive(false);
    gone.destroy();
    fx.frames(1);
    // Three calls were requested and one frame is far short of 0.5 s, so the one left is the kept
    // behaviour's; even the call due in 100 s is gone.
    EXPECT_EQ(fx.rt().delayedCalls().pending(), 1u) << "the destroyed behaviour's calls are gone at once";
    fx.seconds(1);
    EXPECT_EQ(only(j, "kept.mark").size(), 1u);
    EXPECT_TRUE(only(j, "gone.mark").empty());
}

TEST(DelayedCall, UnknownOperationIsRefusedWithAWarning) {
    Journal j;
    GameFixture fx({}, false);
    auto& probe = probeObject(fx.rt(), j, "p");
    probe.invoke("NoSuchOp", 0.0f);
    // No frame has run yet: the name is checked when the call is requested, not when it comes due.
    EXPECT_EQ(fx.logCount("delayed call to unknown operation Probe.NoSuchOp"), 1u);
    EXPECT_EQ(fx.rt().delayedCalls().pending(), 0u);
}

TEST(DelayedCall, CancelDropsOnlyThatBehavioursCalls) {
    Journal j;
    GameFixture fx({}, false);
    auto& a = probeObject(fx.rt(), j, "a");
    auto& b = probeObject(fx.rt(), j, "b");
    a.invoke("Mark", 0.1f);
    b.invoke("Mark", 0.1f);
    // Both behaviours asked for the same operation with the same delay, so only the owner can tell
    // the two calls apart.
    a.cancelInvokes();
    fx.seconds(1);
    EXPECT_TRUE(only(j, "a.mark").empty());
    EXPECT_EQ(only(j, "b.mark").size(), 1u);
}

TEST(DelayedCall, CallRequestedByADueCallWaitsForTheNextFrame) {
    Journal j;
    GameFixture fx({}, false);
    auto& probe = probeObject(fx.rt(), j, "p");
    int marks = 0;
    probe.on("mark", [&] {
        // A zero-delay request is due at once, so a step that kept draining due calls would reach
        // three marks in frame 1. The limit of three also ends the chain.
        if (++marks < 3) probe.invoke("Mark", 0.0f);
    });
    probe.invoke("Mark", 0.0f);
    for (int frame = 1; frame <= 3; ++frame) {
        fx.frames(1);
        EXPECT_EQ(marks, frame);
    }
}

}  // namespace
}  // namespace th::test
