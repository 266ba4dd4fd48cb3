// The level manager: start-up, fuel drain and the out-of-fuel panel, timer, score and best times.
#include "level/item_manager.h"

#include <gtest/gtest.h>

#include "engine/prefs_store.h"
#include "kit/upgrade_loader.h"
#include "level/item.h"
#include "level/level_controller.h"
#include "level_scene.h"
#include "progress/keys.h"

namespace th::test {
namespace {

// A timer tick takes one unit of fuel per FualInterval and, once the amount is below zero, shows
// the out-of-fuel panel and slows time, unless the complete panel is up. The tests shorten or
// lengthen that interval to reach a given amount quickly or to keep fuel out of the way, then read
// the result from the manager's fields, the UI texts and the log. Score and best times go through
// the preferences, with the best time kept per level behind a marker key. Since the manager is
// looked up again on each call, it stays valid after a new level load.
struct ManagerTest : ::testing::Test {
    GameFixture fx{installLevelScenes};
    LevelRun run{fx};

    ItemManager& manager() { return *fx.rt().findObjectOfType<ItemManager>(); }
    // Runs frames until the fuel reads `fuel`; false when it does not within `limit` frames.
    bool runUntilFuel(int fuel, int limit = 10000) {
        // Only an exact match ends the loop early, so the target has to lie on the way down and
        // the interval must be longer than a frame, or the amount could be stepped over. The check
        // after the loop accepts a match reached on the last allowed frame.
        for (int i = 0; i < limit && manager().TotalFuel != fuel; ++i) fx.frames(1);
        return manager().TotalFuel == fuel;
    }
};

TEST_F(ManagerTest, StartLoadsCoinsAndShowsFullGauge) {
    fx.prefs().setInt(keys::Coins.name, 1234);
    run.start(1);
    EXPECT_EQ(manager().TotalScore, 1234);
    EXPECT_EQ(fx.text("UI/Score"), "1234");
    EXPECT_EQ(fx.get("UI/FuelSlider").get<Slider>()->value(), 100.0f);
    EXPECT_EQ(fx.logCount("---- itemmanagaer start --- "), 1u);
}

TEST_F(ManagerTest, AddScoreAddsLogsAndShows) {
    fx.prefs().setInt(keys::Coins.name, 10);
    run.start(1);
    manager().AddScore(50);
    EXPECT_EQ(manager().TotalScore, 60);
    EXPECT_EQ(fx.text("UI/Score"), "60");
    EXPECT_EQ(fx.logCount("score added--- 50"), 1u);
}

TEST_F(ManagerTest, FuelDropsOneUnitPerInterval) {
    run.start(1);
    // The default interval is 0.3 s: nothing has dropped at 0.28 s, and one unit has at 0.32 s.
    fx.seconds(0.28);
    EXPECT_EQ(manager().TotalFuel, 100);
    fx.seconds(0.04);
    EXPECT_EQ(manager().TotalFuel, 99);
    EXPECT_EQ(fx.text("UI/FuelText"), "99");
    EXPECT_EQ(fx.get("UI/FuelSlider").get<Slider>()->value(), 99.0f);
}

TEST_F(ManagerTest, TheIntervalIsReadAtEveryTick) {
    run.start(1);
    manager().FualInterval = 0.9f;  // the first wait (0.3 s) is already running
    ASSERT_TRUE(runUntilFuel(99));
    // The second wait took the new 0.9 s, so the amount holds at 0.85 s and has dropped by 0.95 s.
    fx.seconds(0.85);
    EXPECT_EQ(manager().TotalFuel, 99);
    fx.seconds(0.1);
    EXPECT_EQ(manager().TotalFuel, 98);
}

TEST_F(ManagerTest, AHugeFuelIntervalMeansTheTankNeverDrains) {
    run.start(1);
    ASSERT_TRUE(runUntilFuel(99));
    // This is close to the largest float, so the wait must cope with such a value without
    // overflowing into an immediate tick.
    manager().FualInterval = 3.4e38f;
    ASSERT_TRUE(runUntilFuel(98));  // the wait already running ends as it was set
    fx.seconds(60);
    EXPECT_EQ(manager().TotalFuel, 98);
}

TEST_F(ManagerTest, FuelIntervalComesFromTheTrucksUpgrade) {
    fx.prefs().setInt(keys::fuel(1), 2);
    run.start(1, 1);
    EXPECT_EQ(manager().FualInterval, kFuelIntervals[2]);

    // The truck's upgrade loader may also run before the level manager starts.
    fx.prefs().setInt(keys::fuel(0), 1);
    run.load(1, 0);
    // No frame has run since the load, so the interval is set before the manager's own start. The
    // start must leave it alone.
    fx.rt().findObjectOfType<UpgradeLoader>()->LoadUpgrades();
    fx.frames(1);
    EXPECT_EQ(manager().FualInterval, kFuelIntervals[1]);
}

TEST_F(ManagerTest, OutOfFuelPanelOnTheTickAfterZero) {
    fx.prefs().setInt(keys::Coins.name, 77);
    run.start(1);
    manager().FualInterval = 0.05f;
    // Zero itself is still a drivable state: the gauge reads 0 and time runs normally. The panel
    // needs one more tick, which takes the amount to -1.
    ASSERT_TRUE(runUntilFuel(0));
    EXPECT_FALSE(fx.active("UI/OutOfFuel"));
    EXPECT_EQ(fx.rt().clock().timeScale(), 1.0f);
    EXPECT_EQ(fx.text("UI/FuelText"), "0");

    ASSERT_TRUE(runUntilFuel(-1));
    EXPECT_TRUE(fx.active("UI/OutOfFuel"));
    EXPECT_EQ(fx.text("UI/OutOfFuel/Score"), "77");
    EXPECT_FLOAT_EQ(fx.rt().clock().timeScale(), ItemManager::kOutOfFuelTimeScale);
    EXPECT_EQ(fx.logCount("fuel <0 false false"), 1u);

    // Every further tick below zero shows the panel and slows time again.
    fx.get("UI/OutOfFuel").setActive(false);
    fx.rt().clock().setTimeScale(1);
    ASSERT_TRUE(runUntilFuel(-2));
    EXPECT_TRUE(fx.active("UI/OutOfFuel"));
    EXPECT_FLOAT_EQ(fx.rt().clock().timeScale(), ItemManager::kOutOfFuelTimeScale);
}

TEST_F(ManagerTest, NoOutOfFuelPanelOnceTheLevelIsComplete) {
    run.start(1);
    manager().FualInterval = 0.05f;
    // The manager looks at the panel object itself, so activating it is enough and no finish has
    // to be played.
    fx.get("UI/Complete").setActive(true);
    ASSERT_TRUE(runUntilFuel(-3));
    EXPECT_FALSE(fx.active("UI/OutOfFuel"));
    EXPECT_EQ(fx.rt().clock().timeScale(), 1.0f);
    EXPECT_EQ(fx.logCount("fuel <0"), 0u);
}

TEST_F(ManagerTest, RefuelAfterThePanelDrainsAgainFromTheNewAmount) {
    // A tank of 101 is what the refuel trigger gives and 100 is what a resume gives; both must go
    // on draining after the panel has been shown.
    for (int refuel : {101, 100}) {
        SCOPED_TRACE(refuel);
        run.start(1);
        manager().FualInterval = 0.05f;
        ASSERT_TRUE(runUntilFuel(-1));
        manager().TotalFuel = refuel;
        // With a limit of 20 frames the test fails soon if ticking has stopped, instead of running
        // up to 10000 frames.
        ASSERT_TRUE(runUntilFuel(refuel - 1, 20));
        ASSERT_TRUE(runUntilFuel(refuel - 2, 20));
    }
}

TEST_F(ManagerTest, TimerShowsMinutesAndSecondsAndStopsWithTime) {
    run.start(1);
    // At the default 0.3 s a full tank is empty after about 30 s, and the slowed time that follows
    // would spoil the 67 s measured here.
    manager().FualInterval = 1000;
    fx.seconds(67.2);
    EXPECT_EQ(fx.text("UI/Timer"), "01:07");
    EXPECT_EQ(manager().minutes, 1.0f);
    EXPECT_EQ(manager().seconds, 7.0f);

    // A time scale of 0 stops the clock itself.
    fx.rt().clock().setTimeScale(0);
    fx.seconds(5);
    EXPECT_EQ(fx.text("UI/Timer"), "01:07");
    fx.rt().clock().setTimeScale(1);

    // Timepause freezes the display only; the clock keeps its origin.
    manager().Timepause = true;
    fx.seconds(3);
    EXPECT_EQ(fx.text("UI/Timer"), "01:07");
    // Game time is now 67.2 + 3 = 70.2 s, since the 5 s at scale 0 did not count. The display
    // jumps straight to 01:10.
    manager().Timepause = false;
    fx.frames(1);
    EXPECT_EQ(fx.text("UI/Timer"), "01:10");
}

struct BestCase {
    const char* name;
    bool stored;
    float storedMinutes, storedSeconds;
    float runMinutes, runSeconds;
    float expectMinutes, expectSeconds;
};

TEST_F(ManagerTest, BestTimeRules) {
    // Minutes are compared first and seconds only decide between equal minutes, so 1:50 beats 2:30
    // although 50 is more than 30. With the marker off, the stored time is ignored: 3:40 replaces
    // 1:01 even though it is slower.
    const BestCase cases[] = {
        {"first completion", false, 0, 0, 3, 40, 3, 40},
        {"first completion even if marker absent but keys set", false, 1, 1, 3, 40, 3, 40},
        {"slower run", true, 2, 30, 3, 10, 2, 30},
        {"same minutes, more seconds", true, 2, 30, 2, 40, 2, 30},
        {"same time", true, 2, 30, 2, 30, 2, 30},
        {"same minutes, fewer seconds", true, 2, 30, 2, 20, 2, 20},
        {"fewer minutes, more seconds", true, 2, 30, 1, 50, 1, 50},
        {"fewer minutes, fewer seconds", true, 2, 30, 1, 5, 1, 5},
    };
    run.start(4);
    for (const BestCase& c : cases) {
        SCOPED_TRACE(c.name);
        fx.prefs().setInt(keys::first(4), c.stored ? keys::kOn : keys::kOff);
        fx.prefs().setFloat(keys::minutes(4), c.storedMinutes);
        fx.prefs().setFloat(keys::seconds(4), c.storedSeconds);
        // No frame runs between these lines and the save, because the running timer would
        // overwrite both fields.
        manager().minutes = c.runMinutes;
        manager().seconds = c.runSeconds;
        manager().SaveBestTime();
        EXPECT_EQ(fx.prefs().getInt(keys::first(4)), keys::kOn);
        EXPECT_EQ(fx.prefs().getFloat(keys::minutes(4)), c.expectMinutes);
        EXPECT_EQ(fx.prefs().getFloat(keys::seconds(4)), c.expectSeconds);
    }
    // Other levels' keys are untouched.
    EXPECT_FALSE(fx.prefs().has(keys::first(3)));
}

TEST_F(ManagerTest, TimeTexts) {
    run.start(2);
    EXPECT_EQ(manager().ReadBestTime(), "00:00");  // nothing stored yet
    struct {
        float minutes, seconds;
        const char* text;
    } cases[] = {{0, 5, "00:05"}, {12, 30, "12:30"}, {3, 7, "03:07"}, {10, 0, "10:00"}, {0, 59, "00:59"}};
    for (const auto& c : cases) {
        fx.prefs().setFloat(keys::minutes(2), c.minutes);
        fx.prefs().setFloat(keys::seconds(2), c.seconds);
        EXPECT_EQ(manager().ReadBestTime(), c.text);
        manager().minutes = c.minutes;
        // The added fraction must not round up: 59.75 has to read 59, never 60.
        manager().seconds = c.seconds + 0.75f;  // rounded down
        EXPECT_EQ(manager().ReadCurrentTIme(), c.text);
    }
}

TEST_F(ManagerTest, PickupCollectableAgainTenSecondsLater) {
    run.start(1);
    manager().FualInterval = 1000;
    Item& item = *fx.get(levelPath(1, "Pickup1")).get<Item>();
    run.collect(1);
    EXPECT_TRUE(item.taken);
    EXPECT_EQ(manager().TotalScore, kPickupScore);
    run.collect(1);  // still taken: pays nothing
    EXPECT_EQ(manager().TotalScore, kPickupScore);
    fx.seconds(9.9);
    EXPECT_TRUE(item.taken);
    fx.seconds(0.2);
    EXPECT_FALSE(item.taken);
    run.collect(1);
    EXPECT_EQ(manager().TotalScore, 2 * kPickupScore);
}

TEST_F(ManagerTest, RefuelTriggerSetsFuelTo101EachTime) {
    run.start(1);
    fx.seconds(1);
    // After 1 s three ticks have passed, which proves that the trigger raises a partly used tank.
    ASSERT_LT(manager().TotalFuel, 100);
    AudioSource& alarm = *manager().Alarm;
    for (int i = 1; i <= 2; ++i) {
        run.enter("Refuel");
        EXPECT_EQ(manager().TotalFuel, 101);
        EXPECT_EQ(alarm.playCount(), i);
        // Half a second covers at least one tick, so the second entry again starts below 101 and
        // shows that the amount is set, not added to.
        fx.seconds(0.5);
    }
}

}  // namespace
}  // namespace th::test
