// The sandbox ad networks: one simulated world behind the three network-client interfaces.
// It behaves like the real clients: a load completes after a latency with loaded or "no fill",
// an ad stays ready from its loaded event until it is shown, a shown ad stays on screen until
// the player closes it, a rewarded video pays only when watched to the end, and every event is
// raised on the world's own thread. The desktop game uses it, the console drives it (`ads ...`),
// and the tests script it.
//
// Time is the runtime's real frame time (simulated headless), which runs on while the game's time
// stands still; a full-screen ad on screen holds the game's time. At the start of every frame the world catches up
// (due loads complete, a rewarded video that has played its length ends) and waits until its
// thread has raised everything due, so what the handlers post reaches that frame's drain of the
// main-thread queue. The world's own waiting is in-process only, never on a network.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/game_clock.h"
#include "platform/bounded_record.h"
#include "platform/ad_network_clients.h"

namespace th {

class Runtime;

enum class AdNetwork { googleads, ironsrcads, unityads };
enum class AdKind { interstitial, rewarded, banner };
std::string_view adNetworkName(AdNetwork network);
std::string_view adKindName(AdKind kind);
std::optional<AdNetwork> parseAdNetwork(std::string_view text);
std::optional<AdKind> parseAdKind(std::string_view text);

// A house ad the sandbox shows as its interstitial: a bundled picture and a title.
struct HouseAd {
    std::string title;
    std::string picture;  // file path
};
// Reads assets/ads/house_ads.json ({"ads":[{"title":..,"picture":..}]}, pictures relative to
// the file's folder). A missing or bad file gives one built-in ad without a picture and a warning.
std::vector<HouseAd> loadHouseAds(const std::string& folder);

// What the sandbox has on screen now: what the window draws and the console's `ads showing`.
struct SandboxAdScreen {
    AdNetwork network;
    AdKind kind;  // interstitial (house ad or, for unityads, a video) or rewarded (a countdown)
    HouseAd ad;
    double secondsLeft = 0;  // rewarded videos: the countdown to the reward
};

class SandboxAdWorld {
public:
    static constexpr double kDefaultLatencySeconds = 0.5;
    // A house video's length, in real time: the game's time (the resume offer's countdown among
    // it) stands still while it plays.
    static constexpr double kVideoSeconds = 5.0;
    // Placement names as the sandbox's unityads dashboard would define them.
    static constexpr std::string_view kUnityDefaultPlacement = "video";
    static constexpr std::string_view kUnityRewardedPlacement = "rewardedVideo";

    explicit SandboxAdWorld(std::vector<HouseAd> houseAds = {});
    ~SandboxAdWorld();
    SandboxAdWorld(const SandboxAdWorld&) = delete;
    SandboxAdWorld& operator=(const SandboxAdWorld&) = delete;

    // A new process on this world: nothing initialised, loaded or on screen; the fill, latency
    // and call record are kept. Hooks the world into the runtime's frame start. The world must
    // outlive the runtime's frames (it is normally held in the runtime's service bundle).
    void attach(Runtime& runtime);

    GoogleAdsClient& googleads();
    IronSourceClient& ironsrcads();
    UnityAdsClient& unityads();

    // --- Settings and the player, for the console, the window and tests (main thread) ---
    void setFill(AdNetwork network, AdKind kind, bool fills);
    void setLatency(double seconds);
    double latency() const { return nanosToSeconds(latency_); }
    void failNextShow(AdNetwork network, AdKind kind);
    // What is-ready / is-loaded / availability would answer now.
    bool ready(AdNetwork network, AdKind kind) const;
    const std::optional<SandboxAdScreen>& screen() const { return screen_; }
    // The player dismisses the ad on screen (a rewarded video closed early pays nothing).
    bool close();
    // The video on screen plays to its end (rewarded, or the unityads interstitial video).
    bool finish();
    // The player skips the rewarded video on screen.
    bool skip();
    // "none", "loading", "shown POSITION WIDTHxHEIGHT" (as it was created, e.g. "shown
    // bottom-centre 320x50") or "destroyed": the banner created last.
    std::string bannerState() const;
    // Whether the banner created last is on screen (what the window draws).
    bool bannerShown() const { return ready(AdNetwork::googleads, AdKind::banner); }
    // Client operations asked since the last clear, as NETWORK.OPERATION: the newest
    // BoundedRecord::kLimit of them, oldest first.
    const std::vector<std::string>& calls() const { return calls_.entries(); }
    std::size_t droppedCalls() const { return calls_.dropped(); }
    void clearCalls() { calls_.clear(); }

    // Catches up with the simulated time now and waits until every event due is raised.
    void advanceTo(Nanos now);
    // Waits until the world's thread has raised everything queued so far.
    void waitRaised();

private:
    class Google;
    class GoogleInterstitialAd;
    class GoogleRewarded;
    class GoogleBannerAd;
    class Iron;
    class Unity;
    struct Timer {
        Nanos due;
        std::uint64_t sequence;
        std::function<void()> complete;  // main thread
    };
    enum class Ending { Closed, Finished, Skipped };

    void record(AdNetwork network, std::string_view operation);
    // Runs complete on the main thread once the latency has passed.
    void after(Nanos delay, std::function<void()> complete);
    void afterLatency(std::function<void()> complete) { after(latency_, std::move(complete)); }
    // Hands an event to the world's thread, which raises it.
    void raise(std::function<void()> event);
    bool fills(AdNetwork network, AdKind kind) const { return fill_[int(network)][int(kind)]; }
    // Takes a pending show failure of that network and kind.
    bool takeShowFailure(AdNetwork network, AdKind kind);
    // Puts an ad on screen; onEnd is told how it left the screen.
    void putOnScreen(AdNetwork network, AdKind kind, std::function<void(Ending)> onEnd);
    bool end(Ending ending);
    void workerLoop();

    std::vector<HouseAd> houseAds_;
    std::size_t nextHouseAd_ = 0;
    std::unique_ptr<Google> google_;
    std::unique_ptr<Iron> iron_;
    std::unique_ptr<Unity> unity_;

    Nanos now_ = 0;
    Nanos latency_ = secondsToNanos(kDefaultLatencySeconds);
    std::array<std::array<bool, 3>, 3> fill_{};
    std::array<std::array<bool, 3>, 3> failNext_{};
    std::vector<Timer> timers_;
    std::uint64_t timerSequence_ = 0;
    std::optional<SandboxAdScreen> screen_;
    std::function<void(Ending)> screenEnd_;
    Nanos screenEndsAt_ = 0;
    BoundedRecord<std::string> calls_;

    // The world's thread and its queue of events to raise.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> events_;
    bool raising_ = false;
    // Events queued or being raised. Both sides poll it for a moment before they sleep: events
    // come in bursts, and a sleeping thread takes tens of microseconds to wake.
    std::atomic<int> pending_{0};
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace th
