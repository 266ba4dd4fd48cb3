// The ad policy: boot, the first-run ad keys, the cooldown, page requests, the decision's
// counting, rating prompt, gate, network rotation and re-request.
#include <gtest/gtest.h>

#include <ostream>

#include "ad_fixture.h"
#include "ads/discount_pop_handler.h"
#include "engine/runtime.h"
#include "services/rate_manager.h"

namespace th::test {
namespace {

class AdPolicyTest : public ::testing::Test {
protected:
    void SetUp() override { ads.boot(); }
    std::size_t log(const std::string& text) { return ads.game().logCount(text); }
    // One request through the direct ad control's delay, decided half a second later.
    void request(const std::string& page = "LC") {
        ads.ad().Show_Ad(0.5f, page);
        ads.seconds(0.55);
    }
    // The player closes the ad the turn showed: the game's time stands still while it is on screen.
    void requestAndClose(const std::string& page = "LC") {
        request(page);
        if (ads.world().close()) ads.frames(1);
    }
    bool discountOpen() { return ads.game().active("Map/Discount"); }

    AdFixture ads;
};

TEST_F(AdPolicyTest, BootRegistersKeepsTheScreenOnAndStartsNoNetworkWithoutData) {
    EXPECT_EQ(AdData::mee.get(), &ads.ad());
    EXPECT_EQ(ads.rt().app().sleepTimeout, AppSettings::kNeverSleep);
    EXPECT_EQ(log(" ShowReward yes"), 1u);
    // No game data has arrived: none of the three networks is started.
    EXPECT_TRUE(ads.calls().empty());
    // The persistent object lives on in the menu.
    EXPECT_NE(ads.rt().findPath("AdManager"), nullptr);
    EXPECT_EQ(ads.rt().sceneName(), "Menu");
}

TEST_F(AdPolicyTest, StartWithTheNetworkUpStartsAllThreeInOrder) {
    ads.world().clearCalls();
    ads.startNetworks();
    const std::vector<std::string> expected = {
        "googleads.initialise",      "googleads.interstitial.create", "googleads.interstitial.load",
        "googleads.rewarded.subscribe", "googleads.rewarded.load",    "ironsrcads.rewarded.subscribe",
        "ironsrcads.initialise",     "unityads.initialise"};
    EXPECT_EQ(ads.calls(), expected);
}

// The first-run ad keys, written 6 seconds after a start, from what the configuration holds then.
struct FirstRunCase {
    const char* name;
    const char* isinSale;
    const char* externalwelcome;
    const char* adsbuyed;
    bool marker;  // "Mfrstinstall" written
};
void PrintTo(const FirstRunCase& c, std::ostream* os) { *os << c.name; }

class FirstRunKeysTest : public AdPolicyTest, public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(FirstRunKeysTest, AreWrittenOnceSixSecondsAfterTheStart) {
    const FirstRunCase& c = GetParam();
    AdData::isinSale = c.isinSale;
    AdData::externalwelcome = c.externalwelcome;
    ads.seconds(5.9);
    EXPECT_FALSE(ads.prefs().has("adsbuyed"));
    ads.seconds(0.2);
    EXPECT_EQ(log("Afterload"), 2u);  // "Afterload" and its closing line
    EXPECT_EQ(ads.prefs().getString("adsbuyed"), c.adsbuyed);
    EXPECT_EQ(ads.prefs().getString("rated"), "false");
    EXPECT_EQ(ads.prefs().has("Mfrstinstall"), c.marker);
    // Later starts change nothing, whatever the remote value has become.
    AdData::isinSale = std::string(c.isinSale) == "no" ? "yes" : "no";
    ads.ad().StartIntilizeAds();
    ads.seconds(6.1);
    EXPECT_EQ(ads.prefs().getString("adsbuyed"), c.adsbuyed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstRunKeysTest,
    ::testing::Values(FirstRunCase{"NoRemoteData", "false", "no", "no", true},
                      FirstRunCase{"RemoteSaysNoAds", "no", "no", "yes", true},
                      FirstRunCase{"RemoteSaysAds", "yes", "no", "no", false},
                      FirstRunCase{"RemoteSaysAdsWithWelcome", "yes", "yes", "no", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdPolicyTest, FirstDecisionTakesATurnAtOnceAndTheCooldownHoldsTheNext) {
    ads.interstitialsOn();
    request();
    EXPECT_EQ(ads.ad().turnCount(), 1);
    EXPECT_FALSE(ads.ad().canShowAd());
    EXPECT_EQ(log("False AdmobAdReady"), 1u);  // no googleads interstitial has loaded
    request();  // before the 30 s cooldown has run out: counted, nothing shown
    EXPECT_EQ(ads.ad().tempCount(), 2);
    EXPECT_EQ(ads.ad().turnCount(), 1);
    ads.seconds(30);
    EXPECT_TRUE(ads.ad().canShowAd());
    request();
    EXPECT_EQ(ads.ad().turnCount(), 2);
}

TEST_F(AdPolicyTest, GateStopsEachMissingCondition) {
    struct Case {
        const char* isinSale;
        const char* showads;
        const char* adsbuyed;  // nullptr: key absent
    };
    for (const Case& c : {Case{"false", "yes", "no"}, Case{"yes", "false", "no"}, Case{"yes", "yes", "yes"},
                          Case{"yes", "yes", nullptr}, Case{"Yes", "yes", "no"}}) {
        AdData::isinSale = c.isinSale;
        AdData::showads = c.showads;
        if (c.adsbuyed) ads.prefs().setString("adsbuyed", c.adsbuyed);
        const int before = ads.ad().tempCount();
        request();
        EXPECT_EQ(ads.ad().tempCount(), before + 1);
        EXPECT_EQ(ads.ad().turnCount(), 0) << c.isinSale << " " << c.showads;
        EXPECT_TRUE(ads.ad().canShowAd());
    }
}

TEST_F(AdPolicyTest, RatingPromptOpensAtRateAtNumInsteadOfAnAd) {
    ads.interstitialsOn();
    AdData::NeedRate = "yes";
    ads.ad().Readadtoaddelay = 0;
    request();
    EXPECT_EQ(ads.ad().turnCount(), 1);
    EXPECT_FALSE(ads.game().active("Rating/Popup"));
    ads.frames(1);
    request();  // the second decision: the prompt, no turn
    EXPECT_TRUE(ads.game().active("Rating/Popup"));
    EXPECT_EQ(ads.ad().turnCount(), 1);
    request();  // the third is an ordinary one
    EXPECT_EQ(ads.ad().turnCount(), 2);
}

TEST_F(AdPolicyTest, RatingPromptNeedsTheGameUnratedAndTheSwitch) {
    for (auto [needRate, rated] : {std::pair{"yes", "true"}, std::pair{"no", "false"}}) {
        ads.game().restart();
        ads.boot();
        AdData::NeedRate = needRate;
        ads.prefs().setString("rated", rated);
        request();
        request();
        EXPECT_FALSE(ads.game().active("Rating/Popup")) << needRate << " " << rated;
    }
}

TEST_F(AdPolicyTest, DiscountPopupOpensAtDiscPopAtForTheLevelSelectPageOnly) {
    AdData::DiscPopAt = 2;
    request("LS");
    request("LS");
    EXPECT_FALSE(discountOpen());
    request("LC");  // the count is 2, but not a level-select request
    EXPECT_FALSE(discountOpen());
    EXPECT_EQ(ads.ad().tempCount(), 3);
    AdData::DiscPopAt = 3;
    ads.ad().Show_Ad(0.5f, "LS");
    EXPECT_TRUE(discountOpen());  // at once, before this request's own decision
    EXPECT_EQ(ads.ad().tempCount(), 3);
    ads.seconds(0.55);
    EXPECT_EQ(ads.ad().tempCount(), 4);
    DiscountPopHandler::_instance->Close();
    EXPECT_FALSE(discountOpen());
}

TEST_F(AdPolicyTest, DelaysBelowATenthScheduleNothingButThePopupStillOpens) {
    AdData::DiscPopAt = 0;
    for (float delay : {0.0f, 0.05f, 0.0999f, -1.0f}) {
        ads.ad().Show_Ad(delay, "LS");
        ads.seconds(1);
        EXPECT_EQ(ads.ad().tempCount(), 0) << delay;
    }
    EXPECT_TRUE(discountOpen());
    ads.ad().Show_Ad(0.1f, "LC");
    ads.seconds(0.1);
    EXPECT_EQ(ads.ad().tempCount(), 1);
}

TEST_F(AdPolicyTest, RequestsDuringTimeScaleZeroAreDecidedAfterTheResume) {
    ads.interstitialsOn();
    ads.rt().clock().setTimeScale(0);
    ads.ad().Show_Ad(0.5f, "LC");
    ads.seconds(10);
    EXPECT_EQ(ads.ad().tempCount(), 0);
    ads.rt().clock().setTimeScale(1);
    ads.seconds(0.55);
    EXPECT_EQ(ads.ad().tempCount(), 1);
    EXPECT_EQ(ads.ad().turnCount(), 1);
}

TEST_F(AdPolicyTest, CooldownCountsDownOnGameTimeAndStopsBelowZero) {
    ads.interstitialsOn();
    request();
    const float start = ads.ad().Addtoadddelay;
    EXPECT_NEAR(start, 30.0f - 0.05f, 0.02f);  // reloaded by the turn, 0.05 s ago
    ads.rt().clock().setTimeScale(0);
    ads.seconds(5);
    EXPECT_FLOAT_EQ(ads.ad().Addtoadddelay, start);
    ads.rt().clock().setTimeScale(1);
    ads.seconds(31);
    EXPECT_LE(ads.ad().Addtoadddelay, 0.0f);
    EXPECT_GT(ads.ad().Addtoadddelay, -0.05f);  // it stopped at the first step below zero
    EXPECT_TRUE(ads.ad().canShowAd());
}

// Which network each of the first twelve turns asks, by the switches that are "yes".
struct RotationCase {
    const char* name;
    bool google, iron, unity;
    const char* turns;  // I = ironsrcads, G = googleads, U = unityads, - = none
};
void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }

class RotationTest : public AdPolicyTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(RotationTest, TwelveTurns) {
    const RotationCase& c = GetParam();
    ads.interstitialsOn();
    ads.ad().Readadtoaddelay = 0;  // no cooldown between turns
    AdData::googleads = c.google ? "yes" : "no";
    AdData::ironsrcads = c.iron ? "yes" : "no";
    AdData::unityads = c.unity ? "yes" : "no";
    std::string asked;
    for (int turn = 1; turn <= 12; ++turn) {
        const std::size_t iron = log("CCount %2-"), google = log("CCount %3 -"), unity = log(" --displaying unity ad- ");
        requestAndClose();
        ASSERT_EQ(ads.ad().turnCount(), turn);
        const int changed = int(log("CCount %2-") - iron) + int(log("CCount %3 -") - google) +
                            int(log(" --displaying unity ad- ") - unity);
        ASSERT_LE(changed, 1);
        asked += log("CCount %2-") > iron ? 'I' : log("CCount %3 -") > google ? 'G' : changed ? 'U' : '-';
    }
    EXPECT_EQ(asked, c.turns);
}

INSTANTIATE_TEST_SUITE_P(Switches, RotationTest,
                         ::testing::Values(RotationCase{"AllThree", true, true, true, "UIGIUIUIGIUI"},
                                           RotationCase{"GoogleUnity", true, false, true, "UUGUUGUUGUUG"},
                                           RotationCase{"IronUnity", false, true, true, "UIUIUIUIUIUI"},
                                           RotationCase{"IronGoogle", true, true, false, "-IGI-I-IGI-I"},
                                           RotationCase{"GoogleOnly", true, false, false, "--G--G--G--G"},
                                           RotationCase{"IronOnly", false, true, false, "-I-I-I-I-I-I"},
                                           RotationCase{"UnityOnly", false, false, true, "UUUUUUUUUUUU"},
                                           RotationCase{"None", false, false, false, "------------"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdPolicyTest, ReRequestAfterTheFirstTurnAndEveryIronTurnOnly) {
    ads.interstitialsOn();
    ads.ad().Readadtoaddelay = 0;
    ads.startNetworks();
    auto creates = [&] {
        return std::count(ads.calls().begin(), ads.calls().end(), "googleads.interstitial.create");
    };
    struct Step {
        const char* iron;
        long reRequests;  // interstitial requests made by the delayed re-request alone
    };
    // Turns 1 (unity), 2 (iron), 3 (google), 4 (iron with the switch off: unity).
    const Step steps[] = {{"yes", 1}, {"yes", 1}, {"yes", 0}, {"no", 0}};
    for (const Step& step : steps) {
        AdData::ironsrcads = step.iron;
        ads.world().clearCalls();
        requestAndClose();
        const long byTurn = creates();  // the google turn's own fallback request, if any
        ads.seconds(AdData::AddDelay + 0.05);
        EXPECT_EQ(creates() - byTurn, step.reRequests) << "turn " << ads.ad().turnCount();
    }
    EXPECT_TRUE(AdData::RequestRaised);
}

TEST_F(AdPolicyTest, LoadadsPreloadsOnlyWithShowadsOn) {
    ads.startNetworks();
    ads.world().clearCalls();
    ads.ad().loadads();
    EXPECT_TRUE(ads.calls().empty());
    EXPECT_EQ(log(" showads false"), 1u);
    AdData::showads = "yes";
    ads.ad().loadads();
    // googleads loaded its first interstitial at the start, so it is replaced; ironsrcads has
    // none ready, so it is asked to load; unityads is initialised again.
    const std::vector<std::string> expected = {"googleads.interstitial.create", "googleads.interstitial.load",
                                               "ironsrcads.interstitial.load", "unityads.initialise"};
    EXPECT_EQ(ads.calls(), expected);
}

}  // namespace
}  // namespace th::test
