// Game time while the player cannot play: a full-screen ad over the level and the application
// pause stop the level's clocks (fuel, timer, truck, resume countdown, ad cooldown), while the
// sandbox's video plays on to its end. Driven as a player would, through the console.
#include <gtest/gtest.h>

#include "console/console_app.h"
#include "console/console_session.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

class GameTimeTest : public ::testing::Test {
protected:
    TempDir dir;
    console::ConsoleSession session{dir.file("store.sqlite"), console::installerFor("game")};

    std::string run(const std::string& line) { return session.execute(line); }
    void expect(const std::string& line, const std::string& printed) { EXPECT_EQ(run(line), printed) << line; }

    // The networks started (as after the game data), then LEVEL with truck 0 and the autopilot.
    void startLevel(int level) {
        expect("frames 1", "ok");
        expect("prefs set-int Levelsunlocked " + std::to_string(level), "ok");
        expect("restart", "ok");
        expect("set AdData MAddDelay 0", "ok");
        expect("frames 1", "ok");
        expect("set JsonReader IsNetAvailable true", "ok");
        expect("call AdData StartIntilizeAds", "ok");
        expect("advance 0.5", "ok");
        expect("press Menu/LevelMap/Level" + std::to_string(level), "ok");
        expect("frames 1", "ok");
        expect("press Menu/Garage/Play", "ok");
        expect("frames 2", "ok");
        ASSERT_EQ(run("scene"), "MainLevel");
        expect("call RouteAutopilot Engage true", "ok");
    }
    struct Reading {
        std::string fuel, timer, truck, cooldown;
        std::string all() const { return fuel + " | " + timer + " | " + truck + " | " + cooldown; }
    };
    Reading read() {
        return {run("get ItemManager TotalFuel"), run("text Canvas/HUD/Timer"), run("pos Truck0"),
                run("get AdData Addtoadddelay")};
    }
};

// The player lost 30 s to an interstitial, and 30 s to another window: neither cost fuel or time.
TEST_F(GameTimeTest, AnInterstitialAndTheApplicationPauseStopTheLevel) {
    startLevel(1);
    expect("advance 8", "ok");
    expect("call AdData showads_unity", "ok");
    expect("ads showing", "unityads interstitial");
    const Reading before = read();
    expect("advance 30", "ok");
    expect("ads showing", "unityads interstitial");
    const Reading during = read();
    EXPECT_EQ(during.fuel, before.fuel);
    EXPECT_EQ(during.timer, before.timer);
    EXPECT_EQ(during.truck, before.truck);
    EXPECT_EQ(during.cooldown, before.cooldown);
    expect("ads close", "ok");
    expect("advance 3", "ok");
    EXPECT_NE(read().timer, before.timer) << "the level goes on once the ad is closed";

    expect("app pause", "ok");
    expect("frames 1", "ok");
    const Reading paused = read();
    expect("advance 30", "ok");
    EXPECT_EQ(read().all(), paused.all());
    expect("app resume", "ok");
    expect("advance 3", "ok");
    EXPECT_NE(read().timer, paused.timer);
}

// WATCH VIDEO with 3 s left on the resume offer: the five-second video plays to its end, the
// truck comes back on the save point, and the fail panel never shows.
TEST_F(GameTimeTest, WatchVideoAtCountdownThreeBringsTheTruckBack) {
    startLevel(3);
    expect("advance 36", "ok");
    ASSERT_EQ(run("get Pause Playfromsavepoint"), "bool true");
    expect("teleport Truck0 to Level/Level3/FailAreas/SeaNorth", "ok");
    expect("frames 3", "ok");
    ASSERT_EQ(run("active Canvas/ResumeOffer"), "true");
    expect("advance 3.5", "ok");
    expect("text Canvas/ResumeOffer/Countdown", "\"4\"");
    expect("advance 0.6", "ok");
    expect("text Canvas/ResumeOffer/Countdown", "\"3\"");
    expect("press Canvas/ResumeOffer/WatchVideo", "ok");
    expect("ads showing", "ironsrcads rewarded");
    expect("advance 4", "ok");
    expect("ads showing", "ironsrcads rewarded");
    expect("active Canvas/LevelFail", "false");
    expect("text Canvas/ResumeOffer/Countdown", "\"3\"");
    expect("advance 1.2", "ok");
    expect("ads showing", "none");
    expect("active Canvas/ResumeOffer", "false");
    expect("active Canvas/LevelFail", "false");
    expect("find tag Player", "Truck0");
    expect("advance 8", "ok");
    expect("active Canvas/LevelFail", "false");
}

// A rewarded video closed early pays nothing; the countdown goes on from where it stood.
TEST_F(GameTimeTest, TheCountdownContinuesWhenTheVideoCloses) {
    startLevel(3);
    expect("advance 36", "ok");
    expect("teleport Truck0 to Level/Level3/FailAreas/SeaNorth", "ok");
    expect("frames 3", "ok");
    expect("advance 4.1", "ok");
    expect("press Canvas/ResumeOffer/WatchVideo", "ok");
    expect("advance 2", "ok");
    expect("ads close", "ok");
    expect("frames 1", "ok");
    expect("text Canvas/ResumeOffer/Countdown", "\"3\"");
    expect("advance 2", "ok");
    expect("active Canvas/LevelFail", "false");
    expect("advance 1.2", "ok");
    expect("active Canvas/ResumeOffer", "false");
    expect("active Canvas/LevelFail", "true");
}

}  // namespace
}  // namespace th::test
