// The placements scenes bind: the page hooks' delays and page codes, the controls of the ad test
// panel and the rewarded-video buttons, each seen by what it asks of the networks.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "ad_fixture.h"
#include "ads/reward_ad_call.h"
#include "ads/test_my_ads.h"
#include "engine/runtime.h"

namespace th::test {
namespace {

class PlacementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ads.boot();
        ads.startNetworks();
        ads.world().clearCalls();
    }
    TestMyAds& hooks() { return *ads.rt().findPath("Map")->get<TestMyAds>(); }

    AdFixture ads;
};

// A page hook: when its decision runs, and whether it passes the level-select code.
struct PageCase {
    const char* operation;
    float delay;  // seconds until the decision, with the page delays set apart below
    bool levelSelect;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.operation; }

class PageHookTest : public PlacementsTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageHookTest, AsksAfterItsOwnDelayWithItsPageCode) {
    const PageCase& c = GetParam();
    AdData::MAddDelay = 4;
    AdData::AddDelay_ls = 2;
    AdData::AddDelay = 3;
    AdData::AddDelay_lf = 5;
    AdData::DiscPopAt = 0;  // every request before the first decision opens the pop-up, if "LS"
    hooks().typeInfo()->operation(c.operation)->invoke(hooks(), {});
    EXPECT_EQ(ads.game().active("Map/Discount"), c.levelSelect);
    ads.seconds(c.delay - 0.05);
    EXPECT_EQ(ads.ad().tempCount(), 0);
    ads.seconds(0.1);
    EXPECT_EQ(ads.ad().tempCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Hooks, PageHookTest,
                         ::testing::Values(PageCase{"Menupage", 4, false}, PageCase{"lspage", 2, true},
                                           PageCase{"lcpage", 3, false}, PageCase{"lfpage", 5, false},
                                           PageCase{"CallAd", 0.5f, false}),
                         [](const auto& info) { return std::string(info.param.operation); });

TEST_F(PlacementsTest, UpgradeAndInGameHooksAskForNothing) {
    hooks().uppage();
    hooks().ingamepage();
    ads.seconds(61);
    EXPECT_EQ(ads.game().logCount("show add "), 0u);
    EXPECT_TRUE(ads.calls().empty());
}

// A control of the ad test panel or a rewarded-video button, and the client operations it asks.
struct ControlCase {
    const char* name;
    const char* operation;
    std::optional<int> reward;  // TestMyAds.CallAd_reward's argument, or the button's m_enum
    bool onButton;              // RewardAdCall rather than TestMyAds
    std::vector<std::string> calls;
};
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class ControlTest : public PlacementsTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlTest, ForwardsToTheAdapters) {
    const ControlCase& c = GetParam();
    // googleads shows its rewarded video and has none after it: a chain from it passes on.
    ads.world().setFill(AdNetwork::googleads, AdKind::rewarded, false);
    ads.ad().Show_Admob_reward(RewardAdCall::Coins_reward);
    ads.world().close();
    ads.seconds(0.6);
    ASSERT_FALSE(ads.world().ready(AdNetwork::googleads, AdKind::rewarded));
    ads.world().clearCalls();
    if (c.onButton) {
        auto& button = ads.rt().createObject("WatchVideo").add<RewardAdCall>();
        button.m_enum = RewardAdCall::RewardType_enum(c.reward.value_or(0));
        button.typeInfo()->operation(c.operation)->invoke(button, {});
    } else {
        hooks().typeInfo()->operation(c.operation)->invoke(hooks(), c.reward ? Arg{*c.reward} : Arg{});
    }
    EXPECT_EQ(ads.calls(), c.calls);
    if (c.reward) EXPECT_EQ(int(ads.ad().rewardAdd()), *c.reward);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ControlTest,
    ::testing::Values(
        ControlCase{"AdmobInit", "CallAd_intilize", {}, false,
                    {"googleads.initialise", "googleads.interstitial.create", "googleads.interstitial.load",
                     "googleads.rewarded.subscribe", "googleads.rewarded.load"}},
        ControlCase{"AdmobLoad", "load_admob", {}, false, {"googleads.interstitial.create", "googleads.interstitial.load"}},
        ControlCase{"Banner", "CallAd_Banner", {}, false, {"googleads.banner.create", "googleads.banner.load"}},
        ControlCase{"CloseBannerWithoutOne", "Close_Banner", {}, false, {}},
        ControlCase{"IronInit", "iron_intilize", {}, false, {"ironsrcads.rewarded.subscribe", "ironsrcads.initialise"}},
        ControlCase{"IronLoad", "iron_load", {}, false, {"ironsrcads.interstitial.load"}},
        ControlCase{"IronShowEmptyPassesOn", "CallAd_iron", {}, false,
                    {"ironsrcads.interstitial.load", "unityads.interstitial.show"}},
        ControlCase{"UnityInit", "unityAds_intilize", {}, false, {"unityads.initialise"}},
        ControlCase{"UnityShow", "CallAd_unity", {}, false, {"unityads.interstitial.show"}},
        ControlCase{"PanelReward", "CallAd_reward", 1, false, {"ironsrcads.rewarded.show"}},
        ControlCase{"ButtonChain", "CallAd_reward", 1, true, {"ironsrcads.rewarded.show"}},
        // From googleads, which has none: unityads, then a googleads reload.
        ControlCase{"ButtonFromGoogle", "CallAd_reward_admob", 0, true,
                    {"unityads.placement.show", "googleads.rewarded.load"}},
        // unityads alone: no readiness check, no googleads reload.
        ControlCase{"ButtonUnityOnly", "CallAd_reward_unity", 1, true, {"unityads.placement.show"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace th::test
