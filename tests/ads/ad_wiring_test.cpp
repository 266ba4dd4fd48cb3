// Where the game's scenes meet the ad layer: the persistent ad object, the watch-video buttons
// and their reward types, and the page hooks.
#include <gtest/gtest.h>

#include "ads/ad_data.h"
#include "ads/reward_ad_call.h"
#include "content/game_content.h"
#include "engine/runtime.h"
#include "platform/headless_platform.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

class AdWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx.frames(2);  // the first scene's frame, then the menu's
        ASSERT_EQ(fx.rt().sceneName(), "Menu");
    }
    RewardAdCall* rewardOn(const std::string& path) {
        SceneObject* button = fx.find(path);
        return button ? button->get<RewardAdCall>() : nullptr;
    }

    std::shared_ptr<HeadlessPlatform> platform = std::make_shared<HeadlessPlatform>();
    GameFixture fx{[this](Runtime& rt) {
        platform->install(rt);
        content::installGame(rt);
    }};
};

TEST_F(AdWiringTest, OnePolicySurvivesEveryLoadIncludingTheFirstSceneAgain) {
    AdData* policy = AdData::mee.get();
    ASSERT_NE(policy, nullptr);
    EXPECT_EQ(policy->object().name(), "AdManager");
    fx.loadNow("FirstScene");
    fx.frames(2);
    EXPECT_EQ(fx.rt().sceneName(), "Menu");
    EXPECT_EQ(fx.rt().findObjectsOfType<AdData>().size(), 1u);
    EXPECT_EQ(AdData::mee.get(), policy);
}

TEST_F(AdWiringTest, WatchVideoButtonsCarryTheirRewards) {
    for (const char* path : {"Menu/MapBar/Reward", "Menu/Garage/Upgrades/Reward"}) {
        RewardAdCall* call = rewardOn(path);
        ASSERT_NE(call, nullptr) << path;
        EXPECT_EQ(call->m_enum, RewardAdCall::Coins_reward) << path;
    }
    fx.prefs().setInt("LevelID", 1);
    fx.loadNow("MainLevel");
    RewardAdCall* resume = rewardOn("Canvas/ResumeOffer/WatchVideo");
    ASSERT_NE(resume, nullptr);
    EXPECT_EQ(resume->m_enum, RewardAdCall::Health_reward);
}

TEST_F(AdWiringTest, MapAndMenuPagesAskAndTheUpgradePageDoesNot) {
    // The map's request is decided after AddDelay_ls; the menu's after MAddDelay.
    fx.seconds(1.05);
    EXPECT_EQ(AdData::mee->tempCount(), 1);
    fx.press("Menu/LevelMap/Level1");
    fx.press("Menu/Garage/UpgradeButton");
    ASSERT_TRUE(fx.active("Menu/Garage/Upgrades"));
    fx.seconds(58);
    EXPECT_EQ(AdData::mee->tempCount(), 1);
    fx.seconds(1.1);
    EXPECT_EQ(AdData::mee->tempCount(), 2);
}

TEST_F(AdWiringTest, TheMapsRequestAsTheMenuOpensCanOpenTheDiscountPopup) {
    // No decision has run yet, so the count is 0: with DiscPopAt 0 the level map's request,
    // made while the menu scene comes to life, opens the pop-up on the map.
    ASSERT_EQ(AdData::mee->tempCount(), 0);
    AdData::DiscPopAt = 0;
    fx.loadNow("Menu");
    EXPECT_TRUE(fx.active("Menu/LevelMap/DiscountPopup"));
    EXPECT_EQ(AdData::mee->tempCount(), 0);
}

TEST_F(AdWiringTest, OutOfFuelPanelAsksWithTheLevelFailDelay) {
    fx.prefs().setInt("LevelID", 1);
    fx.loadNow("MainLevel");
    fx.seconds(1.1);  // the map's request, made before the level, is decided wherever we are
    const int before = AdData::mee->tempCount();
    fx.get("Canvas/OutOfFuel").setActive(true);
    fx.rt().clock().setTimeScale(1);
    fx.seconds(AdData::AddDelay_lf + 0.05);
    EXPECT_EQ(AdData::mee->tempCount(), before + 1);
}

}  // namespace
}  // namespace th::test
