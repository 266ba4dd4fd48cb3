// The level run: level activation, scenery, truck spawn, pick-ups, save points, finish and fail.
#include <gtest/gtest.h>

#include "ads/ad_data.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/reflection.h"
#include "kit/vehicle_controller.h"
#include "level/finish_trigger.h"
#include "level/input_system.h"
#include "level/item_manager.h"
#include "level/level_controller.h"
#include "level/level_loader.h"
#include "level/pause.h"
#include "level/resultmanager.h"
#include "level/savepoint_trig.h"
#include "level/vehicle_spawner.h"
#include "level_scene.h"
#include "progress/keys.h"

namespace th::test {
namespace {

// Every test starts a level through LevelRun and then sends the truck, or some other object, into
// the level's named triggers. A finish pays the award, stores coins, unlock and best time within
// the entry, then shows its panel and freezes the truck on later timers. A fail ends the run for
// good, or offers a resume if a save point was passed, and the static flag
// Pause::Playfromsavepoint carries that choice. Because this flag outlives a level load, and a
// level started with it set spawns no truck, tests that start several runs have to clear it or
// wait for the complete panel to do so.
struct LevelRunTest : ::testing::Test {
    GameFixture fx{installLevelScenes};
    LevelRun run{fx};

    void SetUp() override { installAdAndToast(fx); }
    ItemManager& manager() { return *fx.rt().findObjectOfType<ItemManager>(); }
    FinishTrigger& finish() { return *FinishTrigger::instance; }
    std::size_t adRequests() { return fx.logCount("show add "); }
};

TEST_F(LevelRunTest, ActivatesOnlyTheStoredLevelAndPreloadsAds) {
    for (int stored : {1, 3, 5, 0, 6}) {
        SCOPED_TRACE(stored);
        // The log keeps growing over the passes, so the count is taken before each start and
        // compared with one more.
        const std::size_t preloads = fx.logCount(" showads ");
        run.start(stored);
        // For a stored 0 no n matches, so all levels must stay off.
        for (int n = 1; n <= kLevelCount; ++n) EXPECT_EQ(fx.active(levelPath(n, "")), n == stored) << n;
        EXPECT_EQ(fx.logCount(" showads "), preloads + 1);
        EXPECT_EQ(LevelController::instance.get(), fx.rt().findObjectOfType<LevelController>());
    }
}

TEST_F(LevelRunTest, SceneryVariantOnlyOutsideGarageAndMenuScenes) {
    struct {
        const char* scene;
        int active;
    } cases[] = {{kLevelScene, 1}, {"DesertRun", 1}, {"GarageLevel", 0}, {"MenuLevel", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        fx.loadNow(c.scene);
        LevelLoader& loader = *fx.rt().findObjectOfType<LevelLoader>();
        fx.frames(1);
        int active = 0;
        for (const ObjectRef& variant : loader.Levels) {
            if (!variant->activeSelf()) continue;
            ++active;
            // The loader's list still reaches the variant after it has been moved out from under
            // its parent.
            EXPECT_EQ(variant->parent(), nullptr) << "the chosen variant sits at the top of the scene";
        }
        EXPECT_EQ(active, c.active);
    }
}

TEST_F(LevelRunTest, SpawnsTheStoredTruckAtTheSpawnPoint) {
    run.start(1, 1);
    SceneObject* truck = run.truck();
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->name(), "Truck1");
    EXPECT_EQ(truck->transform().position(), kSpawnAt);
    EXPECT_NEAR(truck->transform().rotation().yawDegrees(), 90.0f, 0.01f);
    EXPECT_EQ(VehicleSpawner::mee.get(), fx.rt().findObjectOfType<VehicleSpawner>());
    // The console reads the templates by name.
    const FieldInfo* vehicles = TypeRegistry::global().find("VehicleSpawner")->field("vehicles");
    // The field is an array, and index 1 picks the second template, the one spawned here.
    EXPECT_EQ(vehicles->read(VehicleSpawner::mee.get(), 1).text, "template \"Truck1\"");
}

TEST_F(LevelRunTest, NoTruckWhenTheRunIsAResumeOrTheTruckIsUnknown) {
    // The flag must be set before the start, because the spawner decides during start-up.
    Pause::Playfromsavepoint = true;
    run.start(1);
    EXPECT_EQ(run.truck(), nullptr);
    // A null object is enough here because the field is static.
    EXPECT_EQ(TypeRegistry::global().find("Pause")->field("Playfromsavepoint")->read(nullptr, 0).text, "bool true");

    Pause::Playfromsavepoint = false;
    // There is no template for index 7, so the spawner leaves the level without a truck instead of
    // choosing another.
    run.start(1, 7);
    EXPECT_EQ(run.truck(), nullptr);
}

TEST_F(LevelRunTest, FinishPaysOnceAndStoresUnlockAndCoins) {
    fx.prefs().setInt(keys::Coins.name, 200);
    fx.prefs().setInt(keys::Levelsunlocked.name, 2);
    run.start(2);
    run.collect(1);
    run.collect(2);
    run.enter("Finish");
    EXPECT_EQ(fx.prefs().getInt(keys::Coins.name), 400);  // 200 + 2 x 50 + the default award
    EXPECT_EQ(fx.prefs().getInt(keys::Levelsunlocked.name), 3);
    EXPECT_TRUE(finish().Entered);
    EXPECT_FALSE(fx.active("UI/Timer"));
    EXPECT_EQ(manager().Alarm->playCount(), 1);
    EXPECT_EQ(adRequests(), 1u);
    EXPECT_EQ(fx.text("UI/Complete/Score"), "400");

    // Entered is already set, so the second entry must pay nothing, unlock nothing and ask for no
    // second ad. The extra second gives delayed work time to show up.
    run.enter("Finish");
    fx.seconds(1);
    EXPECT_EQ(fx.prefs().getInt(keys::Coins.name), 400);
    EXPECT_EQ(manager().TotalScore, 400);
    EXPECT_EQ(fx.prefs().getInt(keys::Levelsunlocked.name), 3);
    EXPECT_EQ(adRequests(), 1u);
}

// Near the 32-bit maximum every coin sum stops there instead of wrapping to a negative balance:
// a pick-up, the finish award and a coin reward.
TEST_F(LevelRunTest, CoinSumsStopAtTheLargestBalance) {
    constexpr int kMax = 2147483647;
    fx.prefs().setInt(keys::Coins.name, 2147483600);
    run.start(1);
    // 2147483600 + 50 would be 2147483650, three above the maximum, so the sum stops at kMax.
    run.collect(1);
    EXPECT_EQ(manager().TotalScore, kMax);
    // The running total is already at the maximum, so the award has nothing left to add and must
    // not wrap the stored balance.
    run.enter("Finish");
    EXPECT_EQ(fx.prefs().getInt(keys::Coins.name), kMax);
    ASSERT_FALSE(Resultmanager::mee.empty());
    // Leaving a gap of 10 makes the reward itself run into the limit, this time on the stored
    // coins and not on the manager's total.
    fx.prefs().setInt(keys::Coins.name, kMax - 10);
    Resultmanager::mee->VideoReward(RewardAdCall::Coins_reward);
    EXPECT_EQ(fx.prefs().getInt(keys::Coins.name), kMax);
}

TEST_F(LevelRunTest, FinishUnlocksOnlyPastTheFrontier) {
    // Finishing level n stores n + 1 unless more is already unlocked: level 5 with 5 gives 6,
    // level 3 with 5 keeps 5, and level 4 with 2 goes straight to 5.
    struct {
        int level;
        int unlocked;  // 0: absent
        int expect;
    } cases[] = {{5, 5, 6}, {3, 5, 5}, {1, 0, 2}, {4, 2, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        fx.prefs().setInt(keys::Levelsunlocked.name, c.unlocked);
        run.start(c.level);
        run.enter("Finish");
        EXPECT_EQ(fx.prefs().getInt(keys::Levelsunlocked.name), c.expect);
    }
}

TEST_F(LevelRunTest, FinishTimeline) {
    run.start(1);
    // The save point sets the flag that the complete panel is expected to clear later on.
    run.enter("Save1");
    fx.seconds(20.5);
    run.enter("Finish");
    // The best time and the texts are written within the entry itself.
    EXPECT_EQ(fx.prefs().getInt(keys::first(1)), keys::kOn);
    // The run took 20.5 s and whole seconds are stored, hence 20.
    EXPECT_EQ(fx.prefs().getFloat(keys::seconds(1)), 20.0f);
    EXPECT_EQ(fx.text("UI/Complete/Best"), "00:20");
    EXPECT_EQ(fx.text("UI/Complete/Current"), "00:20");

    auto* vehicle = fx.rt().findObjectOfType<VehicleController>();
    RigidBody* body = run.truck()->get<RigidBody>();
    fx.seconds(0.7);
    EXPECT_FALSE(fx.get("UI/Complete").activeSelf());
    // The flag is still set while the panel is pending; both change together between 0.7 s and 0.8
    // s.
    EXPECT_TRUE(Pause::Playfromsavepoint);
    fx.seconds(0.1);  // 0.8 s after the finish
    EXPECT_TRUE(fx.active("UI/Complete"));
    EXPECT_FALSE(Pause::Playfromsavepoint);

    // The truck stays drivable and under physics until 3 s after the finish. Checks at 2.9 s and
    // 3.1 s bracket that moment.
    fx.seconds(2.1);  // 2.9 s
    EXPECT_TRUE(vehicle->controlEnabled);
    EXPECT_FALSE(body->isKinematic());
    fx.seconds(0.2);  // 3.1 s
    EXPECT_FALSE(vehicle->controlEnabled);
    EXPECT_TRUE(body->isKinematic());
}

TEST_F(LevelRunTest, TheTruckDrivenIntoTheFinishIsFoundByTheTriggerPass) {
    run.start(1);
    // Nothing calls the trigger directly in this test: the body is only moved, and the following
    // frames have to notice the overlap on their own.
    run.truck()->get<RigidBody>()->teleport(fx.get(levelPath(1, "Finish")).transform().position());
    fx.frames(3);
    EXPECT_TRUE(finish().Entered);
}

TEST_F(LevelRunTest, EntriesThatFinishAndEntriesThatDoNot) {
    run.start(1);
    SceneObject& stranger = fx.rt().createObject("Stranger");
    // With a body and a collider the stranger could set off a trigger physically, so it must be
    // turned down for what it is, not for lacking parts.
    stranger.add<RigidBody>();
    Collider::box(stranger, {1, 1, 1});
    fx.enterTrigger(stranger, fx.get(levelPath(1, "Finish")));
    EXPECT_FALSE(finish().Entered);
    fx.enterTrigger(stranger, fx.get(levelPath(1, "Save1")));
    EXPECT_FALSE(Pause::Playfromsavepoint);
    fx.enterTrigger(stranger, fx.get(levelPath(1, "Fail")));
    EXPECT_FALSE(fx.get("UI/Failed").activeSelf());

    // A pick-up carried into the finish finishes the level as the truck does.
    fx.enterTrigger(fx.get(levelPath(1, "Pickup1")), fx.get(levelPath(1, "Finish")));
    EXPECT_TRUE(finish().Entered);
}

TEST_F(LevelRunTest, FinalFailAndResumeOfferDiffer) {
    for (bool savePoint : {false, true}) {
        SCOPED_TRACE(savePoint ? "after a save point" : "no save point");
        const std::size_t ads = adRequests();
        run.start(1);
        if (savePoint) run.enter("Save1");
        run.enter("Fail");
        // The truck is removed at the end of the frame, so run.truck() would still find it right
        // after the entry.
        fx.frames(1);
        EXPECT_FALSE(fx.active("UI/Timer"));
        EXPECT_EQ(run.truck() == nullptr, savePoint) << "the truck goes only for a resume offer";
        EXPECT_EQ(fx.active("UI/Resume"), savePoint);
        EXPECT_EQ(manager().Timepause, savePoint);
        EXPECT_EQ(fx.active("UI/Failed"), !savePoint);
        EXPECT_EQ(adRequests(), ads + (savePoint ? 0 : 1));
        // A final fail sets Entered as well. It marks the run as over, whichever way it ended, and
        // this is what keeps a later finish from paying.
        EXPECT_EQ(finish().Entered, !savePoint);
        EXPECT_EQ(Pause::Playfromsavepoint, savePoint);
        // Left set, the flag would make the next start a resume, with no truck to drive into a
        // trigger.
        Pause::Playfromsavepoint = false;
    }
}

// Once the run has ended, a fail area changes nothing: after the finish it once put the fail
// panel (or a resume offer) over the complete panel and asked for a second ad.
TEST_F(LevelRunTest, AFailAreaAfterTheEndChangesNothing) {
    struct Case {
        const char* name;
        bool savePoint;
        const char* end;  // the trigger that ended the run
    };
    for (const Case& c : {Case{"finish", false, "Finish"}, Case{"finish after a save point", true, "Finish"},
                          Case{"final fail", false, "Fail"}}) {
        SCOPED_TRACE(c.name);
        run.start(1);
        if (c.savePoint) run.enter("Save1");
        run.enter(c.end);
        const bool finished = std::string(c.end) == "Finish";
        // The count is taken after the first ending, which may have asked for its own ad, so that
        // only requests caused by the second entry would show.
        const std::size_t ads = adRequests();
        fx.frames(1);
        run.enter("Fail");
        // One second is longer than the 0.8 s delay of the complete panel, so in the finish cases
        // it is up by the time of the checks.
        fx.seconds(1);
        EXPECT_EQ(adRequests(), ads);
        EXPECT_NE(run.truck(), nullptr);
        EXPECT_FALSE(fx.active("UI/Resume"));
        EXPECT_EQ(fx.active("UI/Complete"), finished);
        EXPECT_EQ(fx.active("UI/Failed"), !finished);
        EXPECT_FALSE(manager().Timepause);
        Pause::Playfromsavepoint = false;
    }
}

TEST_F(LevelRunTest, AfterAFinalFailTheFinishPaysNothing) {
    fx.prefs().setInt(keys::Coins.name, 200);
    fx.prefs().setInt(keys::Levelsunlocked.name, 1);
    run.start(1);
    run.collect(1);
    run.enter("Fail");
    // The finish is still entered after the fail, but the coins stay at 200: neither the pick-up
    // nor the award is written, and level 2 stays locked.
    run.enter("Finish");
    EXPECT_EQ(fx.prefs().getInt(keys::Coins.name), 200) << "pick-ups before a final fail are not stored";
    EXPECT_EQ(fx.prefs().getInt(keys::Levelsunlocked.name), 1);
}

TEST_F(LevelRunTest, SavePointSwitchesItselfOffAfterOneAndAHalfSeconds) {
    run.start(1);
    run.enter("Save1");
    EXPECT_TRUE(Pause::Playfromsavepoint);
    EXPECT_EQ(Savepoint_trig::savenewpos, kSave1At);
    // The checks at 1.45 s and 1.55 s bracket the moment of switching off.
    fx.seconds(1.45);
    EXPECT_TRUE(fx.get(levelPath(1, "Save1")).activeSelf());
    fx.seconds(0.1);
    EXPECT_FALSE(fx.get(levelPath(1, "Save1")).activeSelf());
}

TEST_F(LevelRunTest, RespawnUsesTheLastSavePointAndReconnectsTheInput) {
    fx.prefs().setInt(keys::Coins.name, 200);
    run.start(1, 1);
    run.collect(1);
    run.enter("Save1");
    // The second save point replaces the first, so the respawn is expected at kSave2At.
    run.enter("Save2");
    // Both save points have switched themselves off by then, so the respawn must work from the
    // stored position and rotation alone.
    fx.seconds(2);
    run.enter("Fail");
    fx.seconds(1);
    ASSERT_EQ(run.truck(), nullptr);
    ASSERT_TRUE(manager().Timepause);

    // This reward accepts the resume offer: it creates the truck, hides the offer, refills the
    // fuel to 100 and lets the timer go on.
    Resultmanager::mee->VideoReward(RewardAdCall::Health_reward);
    SceneObject* truck = run.truck();
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->name(), "Truck1");
    EXPECT_EQ(truck->transform().position(), kSave2At);
    EXPECT_NEAR(truck->transform().rotation().yawDegrees(), 60.0f, 0.01f);
    EXPECT_FALSE(fx.active("UI/Resume"));
    EXPECT_EQ(manager().TotalFuel, 100);
    EXPECT_FALSE(manager().Timepause);
    EXPECT_TRUE(fx.active("UI/Timer"));
    EXPECT_TRUE(Pause::Playfromsavepoint) << "every later fail is again a resume offer";
    // The input finds the new truck only when a frame runs, so reading the controller straight
    // after the respawn would be too early.
    fx.frames(1);
    EXPECT_EQ(InputSystem::mee->controller.get(), truck->get<VehicleController>());

    // The running total kept the pick-up; the finish stores it.
    run.enter("Finish");
    // 200 stored, 50 for the pick-up and 100 for the finish make 350.
    EXPECT_EQ(fx.prefs().getInt(keys::Coins.name), 200 + kPickupScore + 100);
}

TEST_F(LevelRunTest, RestartKeepsProgressAndClearsTheRun) {
    fx.prefs().setInt(keys::Coins.name, 200);
    run.start(1);
    run.enter("Save2");
    run.enter("Finish");
    // The panel appears after 0.8 s. Without this wait the flag from Save2 would still be set and
    // level 2 would start without a truck.
    fx.seconds(1);  // the complete panel clears the save-point flag
    run.start(2);
    run.enter("Save1");
    ASSERT_TRUE(Pause::Playfromsavepoint);

    // The restart must empty the static state of the run while the preferences survive. Level 2
    // was left unfinished, so only the results of level 1 are stored: 200 + 100 coins, and level 2
    // unlocked.
    fx.restart();
    EXPECT_FALSE(Pause::Playfromsavepoint);
    EXPECT_EQ(Savepoint_trig::savenewpos, Vec3{});
    EXPECT_TRUE(Savepoint_trig::savenewrot.empty());
    EXPECT_TRUE(LevelController::instance.empty());
    EXPECT_TRUE(FinishTrigger::instance.empty());
    EXPECT_EQ(fx.prefs().getInt(keys::Coins.name), 300);
    EXPECT_EQ(fx.prefs().getInt(keys::Levelsunlocked.name), 2);
    EXPECT_EQ(fx.prefs().getInt(keys::first(1)), keys::kOn);

    // The new process starts level 2 with a truck at the spawn point.
    run.start(2);
    // A truck here also confirms that the cleared flag is what the spawner reads, since the run
    // before the restart had passed a save point.
    ASSERT_NE(run.truck(), nullptr);
    EXPECT_EQ(run.truck()->transform().position(), kSpawnAt);
}

}  // namespace
}  // namespace th::test
