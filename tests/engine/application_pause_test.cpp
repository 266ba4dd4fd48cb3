// Application pause and resume: which behaviours hear of it.
#include <gtest/gtest.h>

#include "recording_behaviour.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

TEST(ApplicationPause, ReachesActiveEnabledBehaviours) {
    Journal j;
    GameFixture fx({}, false);
    probeObject(fx.rt(), j, "on");
    probeObject(fx.rt(), j, "off").setEnabled(false);
    probeObject(fx.rt(), j, "hidden").object().setActive(false);
    j.clear();
    fx.rt().setApplicationPaused(true);
    fx.rt().setApplicationPaused(false);
    EXPECT_EQ(j, (Journal{"on.pause:true", "on.pause:false"}));
}

// While the application is paused (the window lost focus) or a time hold answers true (a
// full-screen ad), game time stands still: delayed calls, timed waits and physics steps wait,
// frames and real frame time go on; resuming continues them where they stood.
TEST(ApplicationPause, GameTimeStandsStillUntilTheResume) {
    Journal j;
    GameFixture fx({}, false);
    Probe& probe = probeObject(fx.rt(), j, "p");
    fx.frames(1);
    probe.invoke("Mark", 1.0f);
    fx.seconds(0.5);
    bool adOnScreen = false;
    fx.rt().addGameTimeHold([&] { return adOnScreen; });
    for (const bool byPause : {true, false}) {
        SCOPED_TRACE(byPause ? "application pause" : "time hold");
        if (byPause) fx.rt().setApplicationPaused(true);
        else adOnScreen = true;
        const Nanos scaled = fx.rt().clock().scaledNow(), unscaled = fx.rt().clock().unscaledNow();
        const Nanos real = fx.rt().clock().realNow();
        j.clear();
        fx.seconds(30);
        EXPECT_EQ(fx.rt().clock().scaledNow(), scaled);
        EXPECT_EQ(fx.rt().clock().unscaledNow(), unscaled);
        EXPECT_GE(fx.rt().clock().realNow() - real, secondsToNanos(30));
        EXPECT_EQ(only(j, "p.mark"), Journal{}) << "the delayed call waits";
        EXPECT_EQ(only(j, "p.fixed"), Journal{}) << "no physics step";
        EXPECT_FALSE(only(j, "p.update").empty()) << "frames go on";
        if (byPause) fx.rt().setApplicationPaused(false);
        else adOnScreen = false;
    }
    j.clear();
    fx.frames(29);  // 30 frames of the second had passed before the first stop
    EXPECT_EQ(only(j, "p.mark"), Journal{});
    fx.frames(1);
    EXPECT_EQ(only(j, "p.mark"), Journal{"p.mark"}) << "one second of game time after it was asked";
}

}  // namespace
}  // namespace th::test
