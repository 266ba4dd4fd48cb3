// Runs across process restarts: what a finished level leaves in the store survives, and what
// belongs to one run (the finish flag, the timer, the fuel, the save-point run) starts afresh.
#include <gtest/gtest.h>

#include <cmath>

#include "content/level/headless_play.h"
#include "level/finish_trigger.h"
#include "level/item_manager.h"
#include "level/pause.h"
#include "level_fixture.h"

namespace th::test {
namespace {

TEST(LevelRestartTest, ProgressSurvivesARestartAndTheNextRunStartsClean) {
    GameFixture fx(gameContent());
    storeChoice(fx, 1);
    fx.prefs().setInt(keys::Coins.name, 500);
    const content::PlayResult first = content::playStoredLevel(fx.rt());
    ASSERT_TRUE(first.finished) << content::resultLine(first);
    EXPECT_TRUE(FinishTrigger::instance->Entered);
    const int coins = fx.prefs().getInt(keys::Coins.name);
    EXPECT_GT(coins, 500 + 100);
    const float minutes = fx.prefs().getFloat(keys::minutes(1)), seconds = fx.prefs().getFloat(keys::seconds(1));

    fx.restart();
    EXPECT_EQ(fx.prefs().getInt(keys::Levelsunlocked.name), 2);
    EXPECT_EQ(fx.prefs().getInt(keys::Coins.name), coins);
    EXPECT_TRUE(keys::isOn(fx.prefs().getInt(keys::first(1))));
    EXPECT_EQ(fx.prefs().getFloat(keys::minutes(1)), minutes);
    EXPECT_EQ(fx.prefs().getFloat(keys::seconds(1)), seconds);

    // The next run, as the map would start it: level 2.
    startLevel(fx, 2);
    ASSERT_NE(FinishTrigger::instance.get(), nullptr);
    EXPECT_FALSE(FinishTrigger::instance->Entered);
    EXPECT_EQ(fx.text("Canvas/HUD/Timer"), "00:00");
    const ItemManager* manager = fx.rt().findObjectOfType<ItemManager>();
    EXPECT_EQ(manager->TotalScore, coins);
    EXPECT_EQ(manager->TotalFuel, 100);
    EXPECT_EQ(fx.get("Canvas/HUD/FuelSlider").get<Slider>()->value(), 100.0f);
    EXPECT_FALSE(fx.active("Canvas/LevelComplete"));
    EXPECT_FALSE(Pause::Playfromsavepoint);

    // Replaying level 1 keeps the unlock and pays again.
    fx.restart();
    storeChoice(fx, 1);
    const content::PlayResult again = content::playStoredLevel(fx.rt());
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.unlocked, 2);
    EXPECT_GT(again.coins, coins + 100);
}

// A save point reached, then the run is left by the pause menu: the next start is a fresh run
// from the spawn point, with no resume offer pending.
class SavePointRunTest : public testing::TestWithParam<const char*> {};

TEST_P(SavePointRunTest, LeavingThePauseMenuEndsTheSavePointRun) {
    const std::string button = GetParam();
    GameFixture fx(gameContent());
    startLevel(fx, 3);
    SceneObject* truck = fx.rt().findWithTag("Player");
    ASSERT_NE(truck, nullptr);
    fx.enterTrigger(*truck, fx.get("Level/Level3/SavePoints/SavePoint1"));
    ASSERT_TRUE(Pause::Playfromsavepoint);
    fx.press("Canvas/HUD/PauseButton");
    fx.press("Canvas/PauseMenu/" + button);
    fx.frames(1);
    EXPECT_FALSE(Pause::Playfromsavepoint);
    if (button == "Menu") {
        EXPECT_EQ(fx.rt().sceneName(), content::kMenuScene);
        fx.restart();
        startLevel(fx, 3);
    }
    SceneObject* fresh = fx.rt().findWithTag("Player");
    ASSERT_NE(fresh, nullptr);
    const Vec3 at = fresh->transform().position(), spawn = fx.get("SpawnPoint").transform().position();
    EXPECT_LT(std::hypot(at.x - spawn.x, at.z - spawn.z), 0.5f);
    EXPECT_TRUE(fx.active("Level/Level3/SavePoints/SavePoint1"));
}

INSTANTIATE_TEST_SUITE_P(RetryAndMenu, SavePointRunTest, testing::Values("Retry", "Menu"));

}  // namespace
}  // namespace th::test
