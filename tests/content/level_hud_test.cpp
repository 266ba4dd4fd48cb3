// The level's HUD as a player reads it while driving (speed, distance to the finish and to the
// next fuel pad, coins that agree with the complete panel), the complete panel's way on to the
// next level, and the sounds the level's events play.
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/level/route_autopilot.h"
#include "content/level_fixture.h"
#include "engine/media.h"
#include "level/item_manager.h"

namespace th::test {
namespace {

// The number in a text such as "Finish 340 m".
int numberIn(const std::string& text) {
    // Only the first run of digits counts, since atoi stops at the first character after it:
    // "Finish 340 m" gives 340. A text without digits gives -1, which the lower bounds on the
    // readings at the start reject.
    const auto digit = text.find_first_of("0123456789");
    return digit == std::string::npos ? -1 : std::atoi(text.c_str() + digit);
}

// Throws instead of returning null, so callers can use the reference unchecked and a wrong path
// fails the test with its name in the message.
AudioSource& soundOn(GameFixture& fx, const std::string& path) {
    AudioSource* source = fx.get(path).get<AudioSource>();
    if (!source) throw std::runtime_error("no sound on " + path);
    return *source;
}

TEST(LevelHud, SpeedAndDistancesFollowTheDrive) {
    GameFixture fx(gameContent());
    startLevel(fx, 1);
    fx.frames(1);
    const int finishAtStart = numberIn(fx.text("Canvas/HUD/FinishDistance"));
    const int padAtStart = numberIn(fx.text("Canvas/HUD/FuelPadDistance"));
    EXPECT_EQ(fx.text("Canvas/HUD/Speedometer/Value"), "0");
    ASSERT_GT(finishAtStart, 100);
    ASSERT_GT(padAtStart, 0);
    EXPECT_LT(padAtStart, finishAtStart);
    EXPECT_EQ(finishAtStart % 10, 0) << "shown in steps of 10 m";

    // A copy taken before the autopilot engages, so the drive is measured from standstill.
    const Vec3 start = fx.get("Truck0").transform().position();
    fx.get("Autopilot").get<content::RouteAutopilot>()->Engage(true);
    fx.seconds(6);
    // The straight line from the start, not the length of road covered. The tolerance of 25 below
    // has to absorb the bends as well as the 10 m steps of the two readings.
    const float driven = (fx.get("Truck0").transform().position() - start).length();
    const int speed = numberIn(fx.text("Canvas/HUD/Speedometer/Value"));
    EXPECT_GT(speed, 15) << "the autopilot cruises";
    EXPECT_GT(fx.get("Canvas/HUD/Speedometer/Bar").get<Image>()->fillAmount, 0.1f);
    const int finishNow = numberIn(fx.text("Canvas/HUD/FinishDistance"));
    EXPECT_NEAR(finishAtStart - finishNow, driven, 25) << "the road distance shrinks as the truck drives";
    // Holds as long as the first pad is still ahead after these 6 seconds; past it, the reading
    // would be for another pad.
    EXPECT_LT(numberIn(fx.text("Canvas/HUD/FuelPadDistance")), padAtStart);
}

TEST(LevelHud, CoinsAgreeAndEventsSound) {
    GameFixture fx(gameContent());
    startLevel(fx, 1);
    fx.frames(1);
    AudioSource& bell = soundOn(fx, "Truck0/Collector");
    EXPECT_EQ(bell.clip, "pickup");
    // The coin is met by the truck's Collector child, which also carries the bell, while the
    // finish below is met by the truck itself.
    fx.enterTrigger(fx.get("Truck0/Collector"), fx.get("Level/Level1/Coins/Coin1"));
    EXPECT_EQ(bell.playCount(), 1) << "a coin rings the bell";
    fx.frames(1);
    // Kept from before the finish: the last check needs it to show that the award changed the
    // score, which two equal texts alone would not prove.
    const std::string afterCoin = fx.text("Canvas/HUD/Score");

    fx.enterTrigger(fx.get("Truck0"), fx.get("Level/Level1/Finish"));
    fx.seconds(1);
    ASSERT_TRUE(fx.active("Canvas/LevelComplete"));
    EXPECT_TRUE(soundOn(fx, "Canvas/LevelComplete").isPlaying()) << "the complete panel sounds as it opens";
    const std::string stored = std::to_string(fx.prefs().getInt(keys::Coins.name));
    EXPECT_EQ(fx.text("Canvas/LevelComplete/Score"), stored);
    EXPECT_EQ(fx.text("Canvas/HUD/Score"), stored) << "the HUD behind shows the award too";
    EXPECT_NE(fx.text("Canvas/HUD/Score"), afterCoin);
}

TEST(LevelHud, NextLevelIsOfferedWhenOpenAndPlaysIt) {
    GameFixture fx(gameContent());
    startLevel(fx, 1);
    fx.frames(1);
    fx.enterTrigger(fx.get("Truck0"), fx.get("Level/Level1/Finish"));
    fx.seconds(1);
    ASSERT_TRUE(fx.active("Canvas/LevelComplete/Next"));
    fx.press("Canvas/LevelComplete/Next");
    fx.frames(2);
    EXPECT_EQ(fx.prefs().getInt(keys::LevelID.name), 2);
    EXPECT_FALSE(fx.active("Canvas/LevelComplete"));
    EXPECT_TRUE(fx.active("Level/Level2"));

    // After the last level there is nothing to go on to.
    fx.prefs().setInt(keys::Levelsunlocked.name, 25);
    // The same fixture goes on with its prefs. The stored choice covers level, truck and night
    // only, so the unlocked count set above stays in force.
    startLevel(fx, 25);
    fx.frames(1);
    fx.enterTrigger(fx.get("Truck0"), fx.get("Level/Level25/Finish"));
    fx.seconds(1);
    ASSERT_TRUE(fx.active("Canvas/LevelComplete"));
    EXPECT_FALSE(fx.active("Canvas/LevelComplete/Next"));
}

TEST(LevelHud, FailPanelsSoundAsTheyOpen) {
    GameFixture fx(gameContent());
    startLevel(fx, 1);
    for (const char* panel : {"Canvas/LevelFail", "Canvas/OutOfFuel", "Canvas/ResumeOffer"}) {
        EXPECT_FALSE(soundOn(fx, panel).isPlaying()) << panel;
        // Opened by hand, without ending a run, so the sound has to come from the activation
        // itself. Each panel is closed again before the next one opens.
        fx.get(panel).setActive(true);
        EXPECT_TRUE(soundOn(fx, panel).isPlaying()) << panel;
        EXPECT_EQ(soundOn(fx, panel).clip, "level_fail");
        fx.get(panel).setActive(false);
    }
}

}  // namespace
}  // namespace th::test
