// The network adapters over the sandbox networks: the interstitial fallback table, the
// rewarded-video chain, reward delivery, the banner and the application pause.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

#include "ad_fixture.h"
#include "ads/reward_ad_call.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace th::test {
namespace {

using Reward = RewardAdCall::RewardType_enum;

// Gives each test a booted game with its networks started and an empty call record. The helpers
// then bring single networks to the stock of ads a case needs, through the same operations the
// game uses.
class AdAdaptersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: starting the networks makes client calls of its own, and clearing
        // last keeps them out of the exact comparisons with ads.calls().
        ads.boot();
        ads.startNetworks();
        ads.world().clearCalls();
    }
    std::size_t log(const std::string& text) { return ads.game().logCount(text); }
    // Counts whole entries that equal the text, not entries that contain it.
    std::size_t count(const std::string& call) {
        return std::size_t(std::count(ads.calls().begin(), ads.calls().end(), call));
    }
    // Empties what a network has ready: shows it and closes it, without a reward.
    void drain(AdNetwork network, AdKind kind) {
        // Fill goes off before the first show. An ad that is already loaded stays ready, but a
        // reload after the close finds nothing, so the loop can end.
        ads.world().setFill(network, kind, false);
        while (ads.world().ready(network, kind)) {
            if (network == AdNetwork::googleads && kind == AdKind::interstitial) ads.ad().ShowAdmob_ad();
            if (network == AdNetwork::ironsrcads && kind == AdKind::interstitial) ads.ad().ShowIronSourceInterstitial();
            if (network == AdNetwork::unityads && kind == AdKind::interstitial) ads.ad().showads_unity();
            if (network == AdNetwork::googleads && kind == AdKind::rewarded) ads.ad().Show_Admob_reward(Reward::Coins_reward);
            if (network == AdNetwork::ironsrcads && kind == AdKind::rewarded) ads.ad().ShowIronSourceRewardVideo(Reward::Coins_reward);
            if (network == AdNetwork::unityads && kind == AdKind::rewarded) ads.ad().Show_unity_reward(Reward::Coins_reward);
            // Closing instead of finishing keeps the Coins_reward requests above from paying. The
            // frames then deliver the close event to its handlers before the loop asks again
            // whether an ad is ready.
            ads.world().close();
            ads.frames(2);
        }
    }
    // Fills the network's interstitial: ironsrcads loads on request, the others are ready already.
    void loadIron() {
        // The request only starts the load; the ad is ready once 0.6 seconds of game time have
        // passed, so a show placed before that would find the network empty.
        ads.world().setFill(AdNetwork::ironsrcads, AdKind::interstitial, true);
        ads.ad().LoadIronSourceInterstitial();
        ads.seconds(0.6);
    }

    // gtest builds a new fixture object for each test, so no test inherits another's sandbox world
    // or coins.
    AdFixture ads;
};

// This starting stock is what the helpers build on: the ironsrcads interstitial is the single
// empty one, so tests load it with loadIron, while the others are full and have to be drained.
TEST_F(AdAdaptersTest, StartLoadsWhatEachNetworkLoadsByItself) {
    EXPECT_TRUE(ads.world().ready(AdNetwork::googleads, AdKind::interstitial));
    EXPECT_TRUE(ads.world().ready(AdNetwork::googleads, AdKind::rewarded));
    EXPECT_TRUE(ads.world().ready(AdNetwork::ironsrcads, AdKind::rewarded));
    EXPECT_FALSE(ads.world().ready(AdNetwork::ironsrcads, AdKind::interstitial));  // loads on request
    EXPECT_TRUE(ads.world().ready(AdNetwork::unityads, AdKind::interstitial));
    EXPECT_TRUE(ads.world().ready(AdNetwork::unityads, AdKind::rewarded));
    EXPECT_TRUE(Ads_NewManger::AdmobAdReady);
    EXPECT_EQ(log("----- Reward video Availablity event available=True"), 1u);
}

// The fallback table: the operation, which networks have an interstitial, the switches, and
// the client operations the request makes and the analytics event it sends.
struct FallbackCase {
    // The name also becomes the suffix of the generated test, so gtest accepts only letters,
    // digits and underscores in it, and it must be unique within the table.
    const char* name;
    const char* operation;
    // Both triples run google, iron, unity. The first sets the stock and the second the AdData
    // switches, so a network can be full but switched off, or switched on but empty.
    bool googleFull, ironFull, unityFull;
    bool googleOn, ironOn, unityOn;
    std::vector<std::string> calls;
    const char* shown;  // network on screen afterwards, or "none"
    const char* analyticsNetwork;  // nullptr: no event
};
// gtest finds this by argument-dependent lookup and prints the case name in a failure, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

class FallbackTest : public AdAdaptersTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(FallbackTest, ShowsTheOwnAdOrReloadsAndPassesOn) {
    const FallbackCase& c = GetParam();
    // googleads and unityads start full and are drained when the case wants them empty; ironsrcads
    // starts empty and is loaded when the case wants it full.
    if (!c.googleFull) drain(AdNetwork::googleads, AdKind::interstitial);
    if (!c.unityFull) drain(AdNetwork::unityads, AdKind::interstitial);
    if (c.ironFull) loadIron();
    AdData::googleads = c.googleOn ? "yes" : "no";
    AdData::ironsrcads = c.ironOn ? "yes" : "no";
    AdData::unityads = c.unityOn ? "yes" : "no";
    // Draining and loading left client calls and analytics events behind. Without these two clears
    // they would be counted as the work of the operation under test.
    ads.world().clearCalls();
    ads.platform->analytics->clear();
    // The case holds the operation as text, so it is looked up among the registered ones. A
    // misspelt or unregistered name stops the test here, before the null pointer is used.
    const OperationInfo* op = ads.ad().typeInfo()->operation(c.operation);
    ASSERT_NE(op, nullptr) << c.operation;
    op->invoke(ads.ad(), {});
    // No frame runs between the call and these checks, so the whole walk from network to network
    // has to happen inside the one operation.
    EXPECT_EQ(ads.calls(), c.calls);
    const auto& screen = ads.world().screen();
    EXPECT_EQ(screen ? std::string(adNetworkName(screen->network)) : "none", c.shown);
    if (c.analyticsNetwork) {
        // ASSERT rather than EXPECT, because the next lines index the first event and an empty
        // list must end the test first.
        ASSERT_EQ(ads.analytics().size(), 1u);
        EXPECT_EQ(ads.analytics()[0].network, c.analyticsNetwork);
        EXPECT_EQ(ads.analytics()[0].action, "show");
        EXPECT_EQ(ads.analytics()[0].type, "interstitial");
    } else {
        EXPECT_TRUE(ads.analytics().empty());
    }
}

// The two networks reload differently: unityads is initialised again, one call, while googleads
// creates a new interstitial and then loads it, two calls in that order.
const std::vector<std::string> kUnityReload = {"unityads.initialise"};
const std::vector<std::string> kGoogleReload = {"googleads.interstitial.create", "googleads.interstitial.load"};

// Puts the parts together in the order given: kGoogleReload followed by one show call makes a list
// of three, which is compared entry by entry with the recorded calls.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A full network shows its own ad even with its own switch off. An empty one reloads and passes on
// to another that is switched on: ironsrcads tries unityads before googleads, while unityads and
// googleads try ironsrcads first. In AllEmptyFromIron the walk goes from ironsrcads to unityads
// and ends there, so the expected list has no googleads call.
INSTANTIATE_TEST_SUITE_P(
    Table, FallbackTest,
    ::testing::Values(
        FallbackCase{"IronShowsItsOwn", "ShowIronSourceInterstitial", true, true, true, true, true, true,
                     {"ironsrcads.interstitial.show"}, "ironsrcads", "ironsource"},
        FallbackCase{"IronOwnSwitchOffStillShows", "ShowIronSourceInterstitial", true, true, true, true, false, true,
                     {"ironsrcads.interstitial.show"}, "ironsrcads", "ironsource"},
        FallbackCase{"IronEmptyPassesToUnity", "ShowIronSourceInterstitial", true, false, true, true, true, true,
                     {"ironsrcads.interstitial.load", "unityads.interstitial.show"}, "unityads", "UnityAds"},
        FallbackCase{"IronEmptyUnityOffPassesToGoogle", "ShowIronSourceInterstitial", true, false, true, true, true,
                     false, {"ironsrcads.interstitial.load", "googleads.interstitial.show"}, "googleads", "Admob"},
        FallbackCase{"IronEmptyNoOtherOn", "ShowIronSourceInterstitial", true, false, true, false, true, false,
                     {"ironsrcads.interstitial.load"}, "none", nullptr},
        FallbackCase{"UnityShowsItsOwn", "showads_unity", true, true, true, true, true, true,
                     {"unityads.interstitial.show"}, "unityads", "UnityAds"},
        FallbackCase{"UnityEmptyPassesToIron", "showads_unity", true, true, false, true, true, true,
                     join({kUnityReload, {"ironsrcads.interstitial.show"}}), "ironsrcads", "ironsource"},
        FallbackCase{"UnityEmptyIronOffPassesToGoogle", "showads_unity", true, true, false, true, false, true,
                     join({kUnityReload, {"googleads.interstitial.show"}}), "googleads", "Admob"},
        FallbackCase{"GoogleShowsItsOwn", "ShowAdmob_ad", true, true, true, true, true, true,
                     {"googleads.interstitial.show"}, "googleads", "Admob"},
        FallbackCase{"GoogleEmptyPassesToIron", "ShowAdmob_ad", false, true, true, true, true, true,
                     join({kGoogleReload, {"ironsrcads.interstitial.show"}}), "ironsrcads", "ironsource"},
        FallbackCase{"GoogleEmptyIronOffPassesToUnity", "ShowAdmob_ad", false, true, true, true, false, true,
                     join({kGoogleReload, {"unityads.interstitial.show"}}), "unityads", "UnityAds"},
        FallbackCase{"GoogleAloneEmptyRequestsAndEnds", "ShowAdmob_ad", false, false, false, true, false, false,
                     kGoogleReload, "none", nullptr},
        // Nothing anywhere: each network is asked once, then the request ends.
        FallbackCase{"AllEmptyFromIron", "ShowIronSourceInterstitial", false, false, false, true, true, true,
                     join({{"ironsrcads.interstitial.load"}, kUnityReload}), "none", nullptr},
        FallbackCase{"AllEmptyFromGoogle", "ShowAdmob_ad", false, false, false, true, true, true,
                     join({kGoogleReload, {"ironsrcads.interstitial.load"}, kUnityReload}), "none", nullptr},
        FallbackCase{"AllEmptyFromUnityIronOff", "showads_unity", false, false, false, true, false, true,
                     join({kUnityReload, kGoogleReload}), "none", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Rewarded videos ---

// Which networks have a rewarded video, and which one the chain shows.
struct ChainCase {
    const char* name;
    // These flags follow the order of the chain, iron, google, unity, which differs from the
    // google, iron, unity order in FallbackCase. Swapping two of them still compiles.
    bool iron, google, unity;
    std::vector<std::string> calls;
    const char* shown;  // network on screen, or "none"
};
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class RewardChainTest : public AdAdaptersTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(RewardChainTest, WalksIronThenGoogleThenUnityAndPaysOnce) {
    const ChainCase& c = GetParam();
    // All three networks start with a rewarded video ready, so a case only has to take away what
    // it does not want.
    if (!c.iron) drain(AdNetwork::ironsrcads, AdKind::rewarded);
    if (!c.google) drain(AdNetwork::googleads, AdKind::rewarded);
    if (!c.unity) drain(AdNetwork::unityads, AdKind::rewarded);
    ads.world().clearCalls();
    // Coins and toasts are compared with these starting values, so the checks below measure only
    // what this one request adds.
    const int coins = ads.coins();
    const std::size_t toasts = ads.toasts().size();
    // Every case enters the chain at ironsrcads, whichever network is expected to show.
    ads.ad().ShowIronSourceRewardVideo(Reward::Coins_reward);
    EXPECT_EQ(ads.calls(), c.calls);
    const auto& screen = ads.world().screen();
    EXPECT_EQ(screen ? std::string(adNetworkName(screen->network)) : "none", c.shown);
    ads.frames(1);
    // finish returns false when no video is on screen. AllEmpty takes that path, and then coins
    // and toasts must be unchanged; the other cases add 250 coins.
    const bool shown = ads.world().finish();
    ads.frames(2);
    EXPECT_EQ(ads.coins(), coins + (shown ? 250 : 0));
    if (shown) {
        // A paid video toasts twice: first the type that was requested, then the payment. The size
        // is asserted because both entries are indexed next.
        ASSERT_EQ(ads.toasts().size(), toasts + 2);
        EXPECT_EQ(ads.toasts()[toasts], "Reward Ad Done Coins_reward");
        EXPECT_EQ(ads.toasts()[toasts + 1], "Coins Rewarded");
    } else {
        EXPECT_EQ(ads.toasts().size(), toasts);
    }
}

// An empty ironsrcads or googleads is passed over without a show call. unityads, the last in the
// chain, gets its show call even when it is empty, followed by a googleads load, so OnlyUnity and
// AllEmpty list the same calls and differ only in what is on screen.
INSTANTIATE_TEST_SUITE_P(
    Networks, RewardChainTest,
    ::testing::Values(ChainCase{"AllFull", true, true, true, {"ironsrcads.rewarded.show"}, "ironsrcads"},
                      ChainCase{"IronEmpty", false, true, true, {"googleads.rewarded.show"}, "googleads"},
                      ChainCase{"OnlyUnity", false, false, true, {"unityads.placement.show", "googleads.rewarded.load"},
                                "unityads"},
                      ChainCase{"OnlyIron", true, false, false, {"ironsrcads.rewarded.show"}, "ironsrcads"},
                      ChainCase{"AllEmpty", false, false, false, {"unityads.placement.show", "googleads.rewarded.load"},
                                "none"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdAdaptersTest, HealthVideoFromGoogleAloneToastsItsType) {
    drain(AdNetwork::ironsrcads, AdKind::rewarded);
    ads.ad().ShowIronSourceRewardVideo(Reward::Health_reward);
    // The requested type is stored at the request, before any event arrives; the reward handler
    // relies on it later.
    EXPECT_EQ(ads.ad().rewardAdd(), Reward::Health_reward);
    ASSERT_TRUE(ads.world().screen());
    EXPECT_EQ(ads.world().screen()->network, AdNetwork::googleads);
    ads.world().finish();
    ads.frames(1);
    // The 1 is the amount the network reports. It does not set the payment: a coins reward through
    // googleads also logs 1 and adds 250.
    EXPECT_EQ(log("HandleRewardBasedVideoRewarded event received for 1 coins"), 1u);
    ASSERT_FALSE(ads.toasts().empty());
    EXPECT_EQ(ads.toasts().front(), "Reward Ad Done Health_reward");
    // No level scene: the health reward finds no spawner, and no coins are paid.
    EXPECT_EQ(ads.coins(), 0);
    // The closed video is reloaded.
    EXPECT_EQ(count("googleads.rewarded.load"), 1u);
}

TEST_F(AdAdaptersTest, RewardedVideoEventsWriteTheirLinesInOrder) {
    // Every line of the two networks whose rewarded events are logged, for one watched video
    // each, and the failed reload of googleads once it has no fill.
    auto linesFrom = [](std::size_t first) {
        // Copies the texts written since index first, so lines from the start of the networks stay
        // out of the comparison.
        std::vector<std::string> out;
        const auto all = Log::capture().lines();
        for (std::size_t i = first; i < all.size(); ++i) out.push_back(all[i].text);
        return out;
    };
    std::size_t first = Log::capture().lines().size();
    ads.ad().ShowIronSourceRewardVideo(Reward::Coins_reward);
    ads.frames(1);
    ads.world().finish();
    ads.seconds(0.6);
    std::vector<std::string> lines = linesFrom(first);
    // rfind with position 0 tests for a prefix. The second prefix, four dashes and a space, is
    // there for the ShowRewardVideo line, which has one dash fewer than the event lines.
    std::erase_if(lines, [](const std::string& l) { return l.rfind("-----", 0) != 0 && l.rfind("---- ", 0) != 0; });
    // Availability turns False before the Opened event, because showing uses up the loaded video,
    // and True again after Closed, once the reload has finished within the 0.6 seconds.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "---- ShowRewardVideo available=", "----- Reward video Availablity event available=False",
                         "----- Reward video Opened event", "----- Reward video Started event",
                         "----- Reward video Ended event", "----- Reward video rewarded event",
                         "----- Reward video Closed event", "----- Reward video Availablity event available=True"}));

    // The video already loaded survives this and can still be shown; only the reload after its
    // close fails, which produces the last expected line.
    ads.world().setFill(AdNetwork::googleads, AdKind::rewarded, false);
    first = Log::capture().lines().size();
    ads.ad().Show_Admob_reward(Reward::Coins_reward);
    ads.frames(1);
    ads.world().finish();
    ads.seconds(0.6);
    lines = linesFrom(first);
    std::erase_if(lines, [](const std::string& l) { return l.rfind("HandleRewardBasedVideo", 0) != 0; });
    EXPECT_EQ(lines, (std::vector<std::string>{"HandleRewardBasedVideoOpened event received",
                                               "HandleRewardBasedVideoStarted event received",
                                               "HandleRewardBasedVideoRewarded event received for 1 coins",
                                               "HandleRewardBasedVideoClosed event received",
                                               "HandleRewardBasedVideoFailedToLoad event received with message: No fill"}));
}

TEST_F(AdAdaptersTest, TheRewardPaidIsThatOfTheLastRequest) {
    // The second request replaces the stored type while the first video keeps playing, so
    // finishing a video asked for as health pays 250 coins.
    ads.ad().ShowIronSourceRewardVideo(Reward::Health_reward);
    ads.ad().ShowIronSourceRewardVideo(Reward::Coins_reward);  // the video on screen stays
    ads.world().finish();
    ads.frames(1);
    EXPECT_EQ(ads.coins(), 250);
}

TEST_F(AdAdaptersTest, ARewardTypeWithoutAMemberToastsItsNumberAndPaysNothing) {
    // A control can pass any integer; the toast must not name a reward that is not paid.
    ads.ad().ShowIronSourceRewardVideo(Reward(2));
    ads.world().finish();
    ads.frames(1);
    EXPECT_EQ(ads.toasts(), std::vector<std::string>{"Reward Ad Done 2"});
    EXPECT_EQ(ads.coins(), 0);
}

TEST_F(AdAdaptersTest, OneRewardPerEventHoweverOftenTheNetworksStarted) {
    // If each start registered the handlers again, one event would run them several times and pay
    // several times. Three further starts make that visible.
    for (int i = 0; i < 3; ++i) ads.ad().StartIntilizeAds();
    ads.seconds(1);
    // One frame is too short for ironsrcads to reload, so the second request falls through to
    // googleads. Each pays 250, 500 in all, and each network logs a single rewarded event.
    for (Reward chain : {Reward::Coins_reward, Reward::Coins_reward}) {
        ads.ad().ShowIronSourceRewardVideo(chain);  // ironsrcads, then googleads
        ads.world().finish();
        ads.frames(1);
    }
    EXPECT_EQ(ads.coins(), 500);
    EXPECT_EQ(log("----- Reward video rewarded event"), 1u);
    EXPECT_EQ(log("HandleRewardBasedVideoRewarded event received"), 1u);
}

TEST_F(AdAdaptersTest, ClosedEarlyOrSkippedPaysNothing) {
    ads.ad().ShowIronSourceRewardVideo(Reward::Coins_reward);
    // A close raises the Closed event with no rewarded event before it. It also clears the screen
    // for the unityads video, which is then skipped.
    ads.world().close();
    ads.frames(1);
    EXPECT_EQ(log("----- Reward video Closed event"), 1u);
    ads.ad().Show_unity_reward(Reward::Coins_reward);
    ads.world().skip();
    ads.frames(1);
    EXPECT_EQ(ads.coins(), 0);
    EXPECT_TRUE(ads.toasts().empty());
}

TEST_F(AdAdaptersTest, AVideoLeftToPlayItsLengthPays) {
    ads.ad().Show_unity_reward(Reward::Coins_reward);
    // One second before its full length the video must still be on screen. The next 1.1 seconds
    // carry it 0.1 past the end, where it closes and pays without a call to finish.
    ads.seconds(SandboxAdWorld::kVideoSeconds - 1);
    EXPECT_TRUE(ads.world().screen());
    ads.seconds(1.1);
    EXPECT_FALSE(ads.world().screen());
    EXPECT_EQ(ads.coins(), 250);
}

TEST_F(AdAdaptersTest, FailedShowsPayNothingAndLogWhatTheyShould) {
    // Arms a failure for one show of this network and kind. The unityads failure is armed
    // separately because each network reports it in its own words.
    ads.world().failNextShow(AdNetwork::ironsrcads, AdKind::rewarded);
    ads.ad().ShowIronSourceRewardVideo(Reward::Coins_reward);
    ads.frames(1);
    EXPECT_EQ(log("----- Reward video show failed event"), 1u);
    ads.world().failNextShow(AdNetwork::unityads, AdKind::rewarded);
    ads.ad().Show_unity_reward(Reward::Coins_reward);
    ads.frames(1);
    EXPECT_EQ(log("The ad did not finish due to an error."), 1u);
    EXPECT_EQ(ads.coins(), 0);
}

TEST_F(AdAdaptersTest, AUnityInterstitialWatchedToTheEndPaysNothing) {
    // A finished unityads interstitial must not be mistaken for a finished rewarded video, so
    // neither a payment nor a toast may follow.
    ads.ad().showads_unity();
    ASSERT_TRUE(ads.world().screen());
    ads.world().finish();
    ads.frames(1);
    EXPECT_EQ(ads.coins(), 0);
    EXPECT_TRUE(ads.toasts().empty());
}

TEST_F(AdAdaptersTest, EventsReachTheHandlersOnTheMainThreadInTheNextFrame) {
    ads.ad().ShowAdmob_ad();
    ads.world().close();
    // Raised on the sandbox's thread; nothing has changed on the main thread yet.
    ads.world().waitRaised();
    // The close event now waits in the main thread's queue, so the flag still holds its old value.
    // Without waitRaised the queue could still be empty at the check below; the frame then runs
    // the handler, which clears the flag.
    EXPECT_TRUE(Ads_NewManger::AdmobAdReady);
    EXPECT_FALSE(ads.rt().mainThread().empty());
    ads.frames(1);
    EXPECT_FALSE(Ads_NewManger::AdmobAdReady);
}

TEST_F(AdAdaptersTest, LateEventsAfterTheRestartReachNoOne) {
    ads.ad().ShowIronSourceRewardVideo(Reward::Coins_reward);
    ads.game().restart();  // a new process: the old policy and its handlers are gone
    ads.boot();
    // The restart took the video off the screen, so there is nothing to finish. The two frames
    // would deliver any event still queued for the old handlers.
    EXPECT_FALSE(ads.world().finish());
    ads.frames(2);
    EXPECT_EQ(ads.coins(), 0);
}

// --- Banner and application pause ---

TEST_F(AdAdaptersTest, BannerShowsOnceAndNeverAfterItIsClosed) {
    // ShowBanner needs both values: the banner switch on and ads not bought. The next test breaks
    // each condition in turn.
    AdData::NeedBannerAd = "yes";
    ads.prefs().setString("adsbuyed", "no");
    ads.ad().ShowBanner();
    EXPECT_EQ(ads.world().bannerState(), "loading");
    ads.seconds(0.6);
    EXPECT_EQ(ads.world().bannerState(), "shown bottom-centre 320x50");
    // With a banner already up, a second request must not create another, so the create count
    // stays at 1.
    ads.ad().ShowBanner();
    EXPECT_EQ(count("googleads.banner.create"), 1u);
    ads.ad().CloseAdmob_banner();
    EXPECT_EQ(ads.world().bannerState(), "destroyed");
    // The close is remembered, so ShowBanner does nothing from here on. RequestBanner does not
    // look at that and raises the count to 2.
    ads.ad().ShowBanner();
    EXPECT_EQ(count("googleads.banner.create"), 1u);
    ads.ad().RequestBanner();  // the control still makes a new one
    EXPECT_EQ(count("googleads.banner.create"), 2u);
}

TEST_F(AdAdaptersTest, NoBannerWhenAdsAreOffOrTheSwitchIs) {
    // The first pair has the switch on but ads bought; the second has ads not bought but the
    // switch off. Either one alone must be enough to prevent the banner.
    for (auto [needBanner, adsbuyed] : {std::pair{"yes", "yes"}, std::pair{"no", "no"}}) {
        AdData::NeedBannerAd = needBanner;
        ads.prefs().setString("adsbuyed", adsbuyed);
        ads.ad().ShowBanner();
        // Waits as long as a load takes, so a banner started by mistake would have appeared by the
        // check.
        ads.seconds(0.6);
        EXPECT_EQ(ads.world().bannerState(), "none") << needBanner << " " << adsbuyed;
        EXPECT_EQ(count("googleads.banner.create"), 0u);
    }
}

TEST_F(AdAdaptersTest, PauseAndResumeAreLoggedAndForwarded) {
    ads.rt().setApplicationPaused(true);
    ads.rt().setApplicationPaused(false);
    EXPECT_EQ(log("OnApplicationPause isPaused=True"), 1u);
    EXPECT_EQ(log("OnApplicationPause isPaused=False"), 1u);
    // Only ironsrcads is told about the pause. The full list is compared, so a call to another
    // network would fail the test.
    const std::vector<std::string> expected = {"ironsrcads.pause", "ironsrcads.resume"};
    EXPECT_EQ(ads.calls(), expected);
}

}  // namespace
}  // namespace th::test
