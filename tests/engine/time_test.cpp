// Scaled and unscaled time, the time scale, and the fixed physics step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "recording_behaviour.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// A coroutine keeps only the reference to the journal, so the journal must outlive the routine.
Routine waitOneSecond(Journal& j) {
    co_await WaitSeconds{1.0f};
    j.push_back("waited");
}

// Never ends by itself. The wait comes before the entry, so starting the routine writes nothing
// and each later frame writes one line.
Routine everyFrame(Journal& j) {
    for (;;) {
        co_await nextFrame();
        j.push_back("frame");
    }
}

TEST(Time, SixtyFramesAreExactlyOneSecondAndScaledTimeFollowsTheScale) {
    GameFixture fx({}, false);
    GameClock& clock = fx.rt().clock();
    fx.frames(60);
    // A sixtieth of a second is not a whole number of nanoseconds. Cutting each frame to
    // 16'666'666 would give 999'999'960 here, so the clock has to make up the remainder.
    EXPECT_EQ(clock.unscaledNow(), 1'000'000'000);
    EXPECT_EQ(clock.scaledNow(), 1'000'000'000);
    EXPECT_TRUE(clock.setTimeScale(0.5f));
    fx.frames(60);
    EXPECT_EQ(clock.unscaledNow(), 2'000'000'000);
    EXPECT_EQ(clock.scaledNow(), 1'500'000'000);
    EXPECT_EQ(clock.frameCount(), 120);
}

TEST(Time, BadTimeScaleIsRefusedAndTheOldOneKept) {
    GameFixture fx({}, false);
    GameClock& clock = fx.rt().clock();
    // A scale other than the default of 1 is set first, so that falling back to the default would
    // also be caught.
    ASSERT_TRUE(clock.setTimeScale(2.0f));
    for (float bad :
         {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        EXPECT_FALSE(clock.setTimeScale(bad)) << bad;
        EXPECT_EQ(clock.timeScale(), 2.0f);
    }
}

// Huge scales and delays are held to the clock's documented range: time keeps running forward
// and a wait of "forever" does not wrap round into the past.
TEST(Time, HugeScalesAndDelaysStayInsideTheClock) {
    Journal j;
    GameFixture fx({}, false);
    GameClock& clock = fx.rt().clock();
    // A finite scale that is too large is accepted and lowered to the maximum, unlike infinity,
    // which is refused.
    ASSERT_TRUE(clock.setTimeScale(1e12f));
    EXPECT_EQ(clock.timeScale(), GameClock::kMaxTimeScale);
    Nanos last = clock.scaledNow();
    for (int i = 0; i < 120; ++i) {
        fx.frames(1);
        ASSERT_GT(clock.scaledNow(), last) << "frame " << i;
        last = clock.scaledNow();
    }
    clock.setTimeScale(1);

    auto& probe = probeObject(fx.rt(), j, "p");
    for (float forever : {3.4e38f, std::numeric_limits<float>::infinity(), 1e9f})
        probe.invoke("Mark", forever);
    // A due time that had wrapped into the past would be due at once and leave a p.mark entry
    // within these ten seconds.
    fx.seconds(10);
    EXPECT_TRUE(only(j, "p.mark").empty());
    EXPECT_EQ(floatSecondsToNanos(3.4e38f), secondsToNanos(kMaxDurationSeconds));
    // The limit holds in both directions, while a value that is not a number becomes zero.
    EXPECT_EQ(secondsToNanos(-1e300), -secondsToNanos(kMaxDurationSeconds));
    EXPECT_EQ(secondsToNanos(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(Time, TimeScaleZeroStopsDelayedCallsTimedWaitsAndPhysicsButNotFrames) {
    Journal j;
    GameFixture fx({}, false);
    auto& probe = probeObject(fx.rt(), j, "p");
    probe.invoke("Mark", 0.5f);
    probe.startRoutine(waitOneSecond(j));
    probe.startRoutine(everyFrame(j));
    fx.frames(15);  // a quarter of a second
    fx.rt().clock().setTimeScale(0.0f);
    j.clear();
    // Ten seconds of unscaled time, far beyond both delays, so anything counting real time would
    // fire here.
    fx.frames(600);
    EXPECT_TRUE(only(j, "p.mark").empty());
    EXPECT_TRUE(only(j, "waited").empty());
    EXPECT_TRUE(only(j, "p.fixed").empty());
    EXPECT_EQ(only(j, "p.update").size(), 600u);
    EXPECT_EQ(only(j, "frame").size(), 600u);

    fx.rt().clock().setTimeScale(1.0f);
    j.clear();
    // With the 15 frames before the stop this makes 29, just short of the 30 that are half a
    // second. The stopped frames add nothing.
    fx.frames(14);
    EXPECT_TRUE(only(j, "p.mark").empty());
    fx.frames(1);  // half a second of scaled time in all
    EXPECT_EQ(only(j, "p.mark").size(), 1u);
    // This brings the count to 59 frames; the routine's full second is reached on the 60th.
    fx.frames(29);
    EXPECT_TRUE(only(j, "waited").empty());
    fx.frames(1);
    EXPECT_EQ(only(j, "waited").size(), 1u);
}

// Physics steps per run of frames at 60 frames per second.
struct StepCase {
    float timeScale;
    int frames;
    // Whole steps of 0.02 s that fit into the scaled time. Six frames are 0.1 s and give exactly
    // 5, one frame is under 0.017 s and gives none, and 60 frames at scale 0.25 are 0.25 s, or
    // 12.5 steps, of which 12 run.
    std::size_t steps;
};

class FixedStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(FixedStep, RunsOnScaledTime) {
    Journal j;
    GameFixture fx({}, false);
    EXPECT_EQ(fx.rt().clock().fixedStep(), 20'000'000) << "0.02 s by default";
    probeObject(fx.rt(), j, "p");
    fx.rt().clock().setTimeScale(GetParam().timeScale);
    fx.frames(GetParam().frames);
    EXPECT_EQ(only(j, "p.fixed").size(), GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedStep,
                         ::testing::Values(StepCase{1.0f, 6, 5}, StepCase{1.0f, 60, 50}, StepCase{1.0f, 1, 0},
                                           StepCase{2.0f, 60, 100}, StepCase{0.25f, 60, 12}));

TEST(Time, StepsPerFrameAreCappedAndTheBacklogDropped) {
    Journal j;
    GameFixture fx({}, false);
    probeObject(fx.rt(), j, "p");
    fx.rt().clock().setTimeScale(100.0f);  // 83 steps' worth in one frame
    fx.frames(1);
    EXPECT_EQ(only(j, "p.fixed").size(), std::size_t(GameClock::kMaxStepsPerFrame));
    fx.rt().clock().setTimeScale(1.0f);
    j.clear();
    fx.frames(6);
    // Six frames at scale 1 are 0.1 s, or five steps. The bound leaves one to spare, but a backlog
    // carried over would exceed it.
    EXPECT_LE(only(j, "p.fixed").size(), 6u) << "no catching up on what the cap dropped";
}

TEST(Time, DeltaTimeIsTheFixedStepInPhysicsCallsAndTheFrameOtherwise) {
    Journal j;
    GameFixture fx({}, false);
    auto& probe = probeObject(fx.rt(), j, "p");
    // Both start at zero, so a callback that never ran fails the checks. Six frames at half scale
    // are 0.05 s, enough for two physics steps.
    float inFixed = 0, inUpdate = 0;
    probe.on("fixed", [&] { inFixed = probe.deltaTime(); });
    probe.on("update", [&] { inUpdate = probe.deltaTime(); });
    fx.rt().clock().setTimeScale(0.5f);
    fx.frames(6);
    EXPECT_FLOAT_EQ(inFixed, 0.02f);
    EXPECT_NEAR(inUpdate, 0.5f / 60, 1e-6f);
}

TEST(Time, RealFrameTimeIsClampedWithoutAFixedRate) {
    GameFixture fx({}, false);
    GameClock& clock = fx.rt().clock();
    // A rate of zero makes the clock use the duration passed to frame(), which is then held
    // between 0 and 0.1 s; 0.01 s lies inside and passes unchanged.
    clock.setFixedFrameRate(0);
    fx.rt().frame(secondsToNanos(2.0));
    EXPECT_EQ(clock.frameDelta(), 100'000'000);
    fx.rt().frame(-5);
    EXPECT_EQ(clock.frameDelta(), 0);
    fx.rt().frame(secondsToNanos(0.01));
    EXPECT_EQ(clock.frameDelta(), 10'000'000);
}

}  // namespace
}  // namespace th::test
