// Pause menu, the resume offer's countdown, leaving a level, and the payment of video rewards.
#include "level/pause.h"

#include <gtest/gtest.h>

#include "engine/prefs_store.h"
#include "kit/vehicle_controller.h"
#include "level/finish_trigger.h"
#include "level/input_system.h"
#include "level/item_manager.h"
#include "level/resultmanager.h"
#include "level_scene.h"
#include "progress/keys.h"
#include "progress/level_select.h"
#include "progress/upgrade_system.h"
#include "ads/ad_data.h"
#include "services/my_toast.h"

namespace th::test {
namespace {

// Each test gets its own game. fx must be declared before run, because run keeps a reference to it
// and members are initialised in declaration order. The accessors search on every call instead of
// caching, since Retry and Exit can replace the scene and its objects. They dereference without a
// check, so a level must have been loaded first.
struct PauseTest : ::testing::Test {
    GameFixture fx{installLevelScenes};
    LevelRun run{fx};

    void SetUp() override { installAdAndToast(fx); }
    Pause& pause() { return *Pause::mee; }
    ItemManager& manager() { return *fx.rt().findObjectOfType<ItemManager>(); }
    float timeScale() { return fx.rt().clock().timeScale(); }
    // A save point, then a fail: the resume offer opens.
    void openResumeOffer() {
        run.enter("Save1");
        run.enter("Fail");
        ASSERT_TRUE(fx.active("UI/Resume"));
    }
    std::string toast() { return MyToast::mee->lastToast(); }
};

TEST_F(PauseTest, PauseShowsTheScoreAndStopsTime) {
    // Coins are stored before start() so that the run begins with them: 90 stored plus one pick-up
    // of 50 gives the 140 expected on the menu.
    fx.prefs().setInt(keys::Coins.name, 90);
    run.start(1);
    run.collect(1);
    pause().SetPause();
    EXPECT_TRUE(fx.active("UI/PauseMenu"));
    EXPECT_EQ(fx.text("UI/PauseMenu/Score"), "140");
    EXPECT_EQ(timeScale(), 0.0f);
    pause().Resume();
    EXPECT_FALSE(fx.active("UI/PauseMenu"));
    EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(PauseTest, PausingHoldsTheFinishAndItsDelayedCalls) {
    run.start(1);
    run.enter("Finish");
    // The finish has run for 0.5 s when the pause begins, and the 10 s spent paused must add
    // nothing. After resuming, 0.3 s brings game time to 0.8 s, when the page is open but the
    // truck can still be driven. Another 2.3 s makes 3.1 s, by which time control is off.
    fx.seconds(0.5);
    pause().SetPause();
    fx.seconds(10);
    EXPECT_FALSE(fx.get("UI/Complete").activeSelf());
    EXPECT_TRUE(fx.rt().findObjectOfType<VehicleController>()->controlEnabled);
    pause().Resume();
    fx.seconds(0.3);
    EXPECT_TRUE(fx.active("UI/Complete"));
    EXPECT_TRUE(fx.rt().findObjectOfType<VehicleController>()->controlEnabled);
    fx.seconds(2.3);
    EXPECT_FALSE(fx.rt().findObjectOfType<VehicleController>()->controlEnabled);
}

TEST_F(PauseTest, CountdownRunsSevenSecondsOfGameTimeThenFails) {
    run.start(1);
    // The count is taken after the start and before the fail, so ads logged while the level loaded
    // do not affect the comparison at the end.
    const std::size_t ads = fx.logCount("show add ");
    openResumeOffer();
    fx.seconds(0.05);
    // The text rounds the remaining time up: about 6.95 s shows as 7, and 0.15 s still shows as 1.
    // The fill image uses the unrounded value, so here it is just below full.
    EXPECT_EQ(fx.text("UI/Resume/Count"), "7");
    EXPECT_NEAR(fx.get("UI/Resume/Fill").get<Image>()->fillAmount, pause().timervalue / 7.0f, 1e-6);
    EXPECT_LT(pause().timervalue, 7.0f);

    // Paused, the countdown holds.
    fx.seconds(2);
    pause().SetPause();
    const float held = pause().timervalue;
    fx.seconds(5);
    EXPECT_EQ(pause().timervalue, held);
    pause().Resume();

    // The countdown has already run 0.05 + 2 = 2.05 s, so this step brings it to 6.85 s with about
    // 0.15 s left. The next 0.3 s carries it past seven seconds.
    fx.seconds(6.85 - 2.05);
    EXPECT_TRUE(fx.active("UI/Resume"));
    EXPECT_EQ(fx.text("UI/Resume/Count"), "1");
    EXPECT_FALSE(fx.get("UI/Failed").activeSelf());
    fx.seconds(0.3);
    EXPECT_FALSE(fx.active("UI/Resume"));
    EXPECT_EQ(fx.text("UI/Resume/Count"), "0");
    EXPECT_TRUE(fx.active("UI/Failed"));
    EXPECT_FALSE(fx.active("UI/Timer"));
    EXPECT_FALSE(Pause::Playfromsavepoint);
    EXPECT_EQ(fx.logCount("show add "), ads) << "the countdown's end requests no ad";
    EXPECT_FALSE(FinishTrigger::instance->Entered);
}

TEST_F(PauseTest, HealthRewardRespawnsAndASecondOfferContinuesTheCountdown) {
    run.start(1);
    openResumeOffer();
    fx.seconds(2.8);
    const float left = pause().timervalue;
    // 7 - 2.8 leaves 4.2 s. The tolerance allows for time advancing in whole frames.
    ASSERT_NEAR(left, 4.2f, 0.03f);
    Resultmanager::mee->VideoReward(RewardAdCall::Health_reward);
    EXPECT_EQ(toast(), "Health_reward");
    EXPECT_FALSE(fx.active("UI/Resume"));
    ASSERT_NE(run.truck(), nullptr);
    fx.seconds(1);
    EXPECT_EQ(pause().timervalue, left) << "the countdown stops with the panel";

    // No save point is entered again, so the one reached before the first fail still counts after
    // the respawn. The countdown goes on from about 4.2 s, which is why the text reads 5 and not
    // 7.
    run.enter("Fail");
    EXPECT_TRUE(fx.active("UI/Resume"));
    EXPECT_EQ(run.truck(), nullptr);
    fx.seconds(0.05);
    EXPECT_EQ(fx.text("UI/Resume/Count"), "5");
    EXPECT_LT(pause().timervalue, left);
}

// Giving up closes the offer as well: it once stayed open behind the fail panel, counting down,
// with its video button still able to bring a truck back.
TEST_F(PauseTest, GivingUpClosesTheOfferAndShowsTheFailPanel) {
    run.start(1);
    openResumeOffer();
    fx.seconds(1);
    pause().LFpage();
    EXPECT_FALSE(Pause::Playfromsavepoint);
    EXPECT_TRUE(fx.active("UI/Failed"));
    EXPECT_FALSE(fx.active("UI/Timer"));
    EXPECT_FALSE(fx.active("UI/Resume"));
    const float left = pause().timervalue;
    // Eight seconds is longer than a full countdown, so one still running would have changed
    // timervalue and reached its end.
    fx.seconds(8);
    EXPECT_EQ(pause().timervalue, left) << "the countdown stopped with the offer";
    EXPECT_TRUE(fx.active("UI/Failed"));
    EXPECT_EQ(run.truck(), nullptr);
}

// A truck that ran dry, then failed after a save point: no fuel burns while the offer is open
// (there is no truck), and the respawn ends the out-of-fuel panel and its slow motion.
TEST_F(PauseTest, NoFuelBurnsDuringTheOfferAndTheRespawnEndsTheOutOfFuelPanel) {
    run.start(1);
    run.enter("Save1");
    // Emptying the tank directly avoids driving it dry. The manager then needs some running time
    // to open the panel, hence the wait.
    manager().TotalFuel = 0;
    fx.seconds(0.8);
    ASSERT_TRUE(fx.active("UI/OutOfFuel"));
    // The slow motion is asserted first, so that the later check for a scale of 1 proves the
    // respawn restored it.
    ASSERT_EQ(timeScale(), ItemManager::kOutOfFuelTimeScale);
    run.enter("Fail");
    ASSERT_TRUE(fx.active("UI/Resume"));
    const int fuel = manager().TotalFuel;
    fx.seconds(3);
    EXPECT_EQ(manager().TotalFuel, fuel);

    Resultmanager::mee->VideoReward(RewardAdCall::Health_reward);
    ASSERT_NE(run.truck(), nullptr);
    EXPECT_FALSE(fx.active("UI/OutOfFuel"));
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(manager().TotalFuel, InputSystem::kRespawnFuel);
    // At fuel upgrade level 0 a unit lasts 0.3 s, so one second is enough to burn about three.
    fx.seconds(1);
    EXPECT_LT(manager().TotalFuel, InputSystem::kRespawnFuel) << "the new truck burns fuel again";
    EXPECT_FALSE(fx.active("UI/OutOfFuel"));
}

// Closing the out-of-fuel panel restores only its own slow motion, never a pause.
TEST_F(PauseTest, ClosingTheOutOfFuelPanelKeepsAPause) {
    run.start(1);
    // The panel is opened by hand, so it never slowed time itself. If closing it set the scale to
    // 1 regardless, the level would run on behind the open pause menu.
    fx.get("UI/OutOfFuel").setActive(true);
    pause().SetPause();
    manager().closeOutOfFuelPanel();
    EXPECT_FALSE(fx.active("UI/OutOfFuel"));
    EXPECT_EQ(timeScale(), 0.0f);
}

TEST_F(PauseTest, WatchVideoAsksForAHealthRewardVideo) {
    run.start(1);
    openResumeOffer();
    pause().Resumeplaynow();
    EXPECT_EQ(fx.logCount("---- ShowRewardVideo available="), 1u);
    // The kind of reward is remembered with the request, so that the finished video can be paid as
    // a respawn and not as coins.
    EXPECT_EQ(AdData::mee->rewardAdd(), RewardAdCall::Health_reward);
}

TEST_F(PauseTest, RetryRestartsFromTheSpawnPointWithTheFlagCleared) {
    run.start(1);
    // Save2 lies at (200, 3, 0), far from the spawn point, so the position check below fails if
    // the save point outlives the retry.
    run.enter("Save2");
    run.collect(1);
    pause().SetPause();
    pause().Retry();
    // The reload takes effect during the next frame, so the new scene can be checked only after
    // it.
    fx.frames(1);
    EXPECT_FALSE(Pause::Playfromsavepoint);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(fx.rt().sceneName(), kLevelScene);
    ASSERT_NE(run.truck(), nullptr);
    EXPECT_EQ(run.truck()->transform().position(), kSpawnAt);
    EXPECT_EQ(manager().TotalScore, 0) << "a new run starts from the stored coins";
}

TEST_F(PauseTest, ExitLoadsTheNamedSceneAndRestoresTime) {
    run.start(1);
    run.enter("Save1");
    fx.rt().clock().setTimeScale(ItemManager::kOutOfFuelTimeScale);
    // Even when the scene name is unknown, the exit clears the save point flag and restores normal
    // time. Only the scene change itself is dropped.
    pause().Exit("Nowhere");
    fx.frames(1);
    EXPECT_EQ(fx.rt().sceneName(), kLevelScene) << "an unknown scene leaves the level where it is";
    EXPECT_FALSE(Pause::Playfromsavepoint);
    EXPECT_EQ(timeScale(), 1.0f);

    // The first exit cleared the flag, so it is set again to show that a successful exit clears it
    // too.
    Pause::Playfromsavepoint = true;
    pause().Exit("Menu");
    fx.frames(1);
    EXPECT_EQ(fx.rt().sceneName(), "Menu");
    EXPECT_FALSE(Pause::Playfromsavepoint);
}

TEST_F(PauseTest, CoinRewardPaysAndRefreshesBothCoinTexts) {
    fx.prefs().setInt(keys::Coins.name, 1000);
    // This menu scene holds just a root object, so the test builds the garage and the map that
    // show the coins.
    fx.loadNow("Menu");
    SceneObject& garage = fx.rt().createObject("Garage");
    auto& upgrades = garage.add<UpgradeSystem>();
    SceneObject& map = fx.rt().createObject("Map");
    auto& levels = map.add<LevelSelect>();
    auto scoreText = garage.createChild("Score").add<Text>().ref<Text>();
    auto mapCoins = map.createChild("Coins").add<Text>().ref<Text>();
    upgrades.ScoreTXT = scoreText;
    levels.TotalCoins = mapCoins;
    fx.rt().createObject("Results").add<Resultmanager>();
    // The widgets are wired before this frame, in which the components start and their static
    // references become usable. The two asserts below confirm that before the reward relies on
    // them.
    fx.frames(1);
    ASSERT_EQ(UpgradeSystem::instance.get(), &upgrades);
    ASSERT_EQ(LevelSelect::mee.get(), &levels);

    Resultmanager::mee->VideoReward(RewardAdCall::Coins_reward);
    // The reward adds 250 to the stored 1000, and both texts must show the new total without a
    // scene reload.
    EXPECT_EQ(fx.prefs().getInt(keys::Coins.name), 1250);
    EXPECT_EQ(toast(), "Coins Rewarded");
    EXPECT_EQ(scoreText->text, "1250");
    EXPECT_EQ(mapCoins->text, "1250");

    // Not a reward type: nothing is paid.
    Resultmanager::mee->VideoReward(RewardAdCall::RewardType_enum(5));
    EXPECT_EQ(fx.prefs().getInt(keys::Coins.name), 1250);
    EXPECT_EQ(toast(), "Coins Rewarded");
}

}  // namespace
}  // namespace th::test
