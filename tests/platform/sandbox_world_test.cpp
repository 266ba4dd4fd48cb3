// The sandbox networks on their own: latency and fill, readiness until shown, events raised on
// the world's thread, and what a network that was never initialised has.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "platform/headless_platform.h"

namespace th::test {
namespace {

// Runs the networks without a game around them. Time moves only through seconds() or
// runtime.frame(), so a test decides exactly when latency has passed. The constructor body may use
// both members although they are declared below it, because members are initialised before the
// body runs.
class SandboxWorldTest : public ::testing::Test {
protected:
    SandboxWorldTest() { provideSandboxAds(runtime, world); }
    void seconds(double s) { runtime.runSeconds(s); }

    std::shared_ptr<SandboxAdWorld> world = std::make_shared<SandboxAdWorld>();
    Runtime runtime{nullptr};
};

TEST_F(SandboxWorldTest, ALoadCompletesAfterTheLatencyWithLoadedOrNoFill) {
    auto& google = world->googleads();
    google.initialise("app");
    // The loaded event arrives on a different thread from the test's, as the thread id check at
    // the end shows, so the counter is atomic.
    std::atomic<int> loaded = 0;
    std::string failure;
    std::thread::id raisedOn;
    for (bool fills : {true, false}) {
        // The fill is chosen before the load is requested. Each pass creates its own ad, so the
        // second starts unloaded, and only the first adds to the count.
        world->setFill(AdNetwork::googleads, AdKind::interstitial, fills);
        auto ad = google.createInterstitial("unit");
        GoogleInterstitialEvents events;
        events.loaded = [&] {
            raisedOn = std::this_thread::get_id();
            ++loaded;
        };
        events.failedToLoad = [&](const std::string& message) { failure = message; };
        ad->setEvents(events);
        ad->load({});
        // The two steps bracket the latency: nothing is ready after 0.45 s, and the outcome is
        // known by 0.55 s. Other tests wait 0.6 s for the same reason.
        seconds(0.45);
        EXPECT_FALSE(ad->isLoaded());
        seconds(0.1);
        EXPECT_EQ(ad->isLoaded(), fills);
    }
    EXPECT_EQ(loaded, 1);
    EXPECT_NE(raisedOn, std::this_thread::get_id());
    EXPECT_EQ(failure, "No fill");
}

TEST_F(SandboxWorldTest, NothingIsReadyOnANetworkNeverInitialised) {
    world->ironsrcads().loadInterstitial();
    world->googleads().rewardedVideo().load({}, "unit");
    // One second is well past the load latency, so a false result means that the requests led to
    // nothing, not that they are still pending.
    seconds(1);
    for (AdNetwork n : {AdNetwork::googleads, AdNetwork::ironsrcads, AdNetwork::unityads})
        for (AdKind k : {AdKind::interstitial, AdKind::rewarded})
            EXPECT_FALSE(world->ready(n, k)) << adNetworkName(n) << " " << adKindName(k);
    int failed = 0;
    UnityAdsListener listener;
    listener.didFinish = [&](const std::string&, UnityShowResult r) { failed += r == UnityShowResult::Failed; };
    // The listener is added before show(), and the frame that follows lets the failure reach it.
    // An uninitialised network still answers a show, with Failed, so a caller is not left waiting.
    world->unityads().addListener(listener);
    world->unityads().show("rewardedVideo");
    runtime.frame();
    EXPECT_EQ(failed, 1);
}

TEST_F(SandboxWorldTest, ReadyUntilShownAndOnScreenUntilClosed) {
    world->unityads().initialise("game", false);
    // Initialising is enough to load the placements here; no separate load call is made.
    seconds(0.6);
    EXPECT_TRUE(world->unityads().isReady());
    world->unityads().show();
    // Showing uses up the loaded ad at once, while it is still on screen. Closing it does not
    // bring readiness back by itself, which is why the network is initialised again below.
    EXPECT_FALSE(world->unityads().isReady());
    ASSERT_TRUE(world->screen());
    EXPECT_EQ(world->screen()->kind, AdKind::interstitial);
    seconds(60);  // an interstitial stays until the player closes it
    EXPECT_TRUE(world->screen());
    EXPECT_TRUE(world->close());
    EXPECT_FALSE(world->screen());
    // Initialising again loads the placements again.
    world->unityads().initialise("game", false);
    seconds(0.6);
    EXPECT_TRUE(world->unityads().isReady());
}

TEST_F(SandboxWorldTest, IronMakesItsVideoAvailableAfterInitialiseAndAfterEachShow) {
    std::vector<bool> availability;
    int rewards = 0;
    IronRewardedEvents events;
    events.availabilityChanged = [&](bool a) { availability.push_back(a); };
    events.rewarded = [&](const std::string&) { ++rewards; };
    world->ironsrcads().subscribeRewardedVideo(events);
    world->ironsrcads().initialise("key");
    seconds(0.6);
    world->ironsrcads().showRewardedVideo();
    runtime.frame();
    world->skip();  // skipped: no reward
    seconds(0.6);
    world->ironsrcads().showRewardedVideo();
    world->finish();
    seconds(0.6);
    EXPECT_EQ(rewards, 1);
    // The first true follows initialisation. Each show then adds a false, and each reload after it
    // adds a true, whether the video was skipped or finished. Only the finished one pays, so two
    // shows give one reward.
    EXPECT_EQ(availability, (std::vector<bool>{true, false, true, false, true}));
}

TEST_F(SandboxWorldTest, TheBannerReportsTheSizeAndPlaceItWasAskedFor) {
    world->googleads().initialise("app");
    // Two different sizes show that the reported state follows the request: the first pass expects
    // "shown bottom-centre 320x50". Each banner is destroyed before the next is created, so
    // bannerState() describes the current one.
    for (BannerSize size : {BannerSize{320, 50}, BannerSize{300, 250}}) {
        auto banner = world->googleads().createBanner("unit", size, BannerPosition::BottomCenter);
        banner->load({});
        EXPECT_EQ(world->bannerState(), "loading");
        seconds(0.6);
        EXPECT_EQ(world->bannerState(),
                  "shown bottom-centre " + std::to_string(size.width) + "x" + std::to_string(size.height));
        banner->destroy();
        EXPECT_EQ(world->bannerState(), "destroyed");
    }
}

}  // namespace
}  // namespace th::test
