// The sandbox's three network clients. Private to the sandbox world: their state belongs to the
// main thread, and every event they raise goes through the world's thread.
#pragma once

#include <map>

#include "platform/sandbox_ad_world.h"

namespace th {

// Subscribers by id, copied into each raise so the world's thread never reads the live map.
template <class Events>
class Subscribers {
public:
    // Ids start at 1 and aren't reused after remove(), so an old id can't take out a later
    // subscriber.
    int add(Events events) {
        map_[next_] = std::move(events);
        return next_++;
    }
    // An unknown id is ignored. A raise queued earlier holds its own copy, so a subscriber removed
    // meanwhile can still get that event.
    void remove(int id) { map_.erase(id); }
    // The map is ordered by id, so the copy lists subscribers in the order they were added.
    std::vector<Events> copy() const {
        std::vector<Events> out;
        for (const auto& [id, events] : map_) out.push_back(events);
        return out;
    }

private:
    std::map<int, Events> map_;
    int next_ = 1;
};

// Must be owned by a shared_ptr, as createInterstitial() makes it: load() calls
// shared_from_this(), which throws for an object that isn't.
class SandboxAdWorld::GoogleInterstitialAd : public GoogleInterstitial,
                                              public std::enable_shared_from_this<GoogleInterstitialAd> {
public:
    explicit GoogleInterstitialAd(SandboxAdWorld& world) : world_(world) {}
    void setEvents(GoogleInterstitialEvents events) override { events_ = std::move(events); }
    void load(const AdRequest& request) override;
    bool isLoaded() const override { return loaded_; }
    void show() override;

private:
    SandboxAdWorld& world_;
    GoogleInterstitialEvents events_;
    // Set by a load that filled and cleared by a show that gets past its checks, so one load gives
    // at most one show.
    bool loaded_ = false;
};

// One rewarded video shared by all its subscribers: whichever of them calls load() or show(), the
// events go to everyone subscribed at that moment.
class SandboxAdWorld::GoogleRewarded : public GoogleRewardedVideo {
public:
    explicit GoogleRewarded(SandboxAdWorld& world) : world_(world) {}
    int subscribe(GoogleRewardedEvents events) override;
    void unsubscribe(int id) override { subscribers_.remove(id); }
    void load(const AdRequest& request, const std::string& unitId) override;
    bool isLoaded() const override { return loaded_; }
    void show() override;

private:
    SandboxAdWorld& world_;
    Subscribers<GoogleRewardedEvents> subscribers_;
    bool loaded_ = false;
};

// Needs a shared_ptr owner for the same reason as the interstitial. It has no handlers: the
// outcome of a load shows only in its state.
class SandboxAdWorld::GoogleBannerAd : public GoogleBanner, public std::enable_shared_from_this<GoogleBannerAd> {
public:
    // load() moves to Loading from any state but Destroyed, and its completion moves on to Shown
    // or Failed. Nothing leaves Destroyed.
    enum class State { Created, Loading, Shown, Failed, Destroyed };
    GoogleBannerAd(SandboxAdWorld& world, BannerSize size, BannerPosition position)
        : world_(world), size_(size), position_(position) {}
    void load(const AdRequest& request) override;
    void destroy() override;
    bool destroyed() const override { return state_ == State::Destroyed; }
    State state() const { return state_; }
    // Where it shows and how big, as it was created: "bottom-centre 320x50".
    std::string placement() const;

private:
    SandboxAdWorld& world_;
    BannerSize size_;
    BannerPosition position_;
    State state_ = State::Created;
};

class SandboxAdWorld::Google : public GoogleAdsClient {
public:
    explicit Google(SandboxAdWorld& world) : world_(world), rewarded_(world) {}
    void initialise(const std::string& appId) override;
    std::shared_ptr<GoogleInterstitial> createInterstitial(const std::string& unitId) override;
    GoogleRewardedVideo& rewardedVideo() override { return rewarded_; }
    std::shared_ptr<GoogleBanner> createBanner(const std::string& unitId, BannerSize size,
                                               BannerPosition position) override;

    bool initialised() const { return initialised_; }
    bool ready(AdKind kind) const;
    std::string bannerState() const;

private:
    SandboxAdWorld& world_;
    // Held by value, so the reference from rewardedVideo() is valid only as long as this client,
    // which attach() replaces.
    GoogleRewarded rewarded_;
    bool initialised_ = false;
    // The newest ad of its kind, for ready() and bannerState(). Earlier ones keep working for
    // their owners but are no longer reported on.
    std::weak_ptr<GoogleInterstitialAd> lastInterstitial_;
    std::weak_ptr<GoogleBannerAd> lastBanner_;
    bool bannerCreated_ = false;
};

class SandboxAdWorld::Iron : public IronSourceClient {
public:
    // The placement name handed to the rewarded event; the sandbox has just this one for rewarded
    // videos here.
    static constexpr const char* kPlacement = "DefaultRewardedVideo";
    explicit Iron(SandboxAdWorld& world) : world_(world) {}
    int subscribeRewardedVideo(IronRewardedEvents events) override;
    void unsubscribeRewardedVideo(int id) override { subscribers_.remove(id); }
    void initialise(const std::string& appKey) override;
    bool isInterstitialReady() const override { return interstitialReady_; }
    void loadInterstitial() override;
    void showInterstitial() override;
    bool isRewardedVideoAvailable() const override { return rewardedAvailable_; }
    void showRewardedVideo() override;
    void setPaused(bool paused) override;

    // Answers for interstitial and rewarded; a banner is never ready on this network.
    bool ready(AdKind kind) const;

private:
    // The rewarded video loads by itself: after initialise and after each shown video.
    void loadRewarded();
    void raiseAll(std::function<void(const IronRewardedEvents&)> event);

    SandboxAdWorld& world_;
    Subscribers<IronRewardedEvents> subscribers_;
    // Looked at only by loadInterstitial(); the rewarded video needs no check, since its first
    // load is started by initialise() itself.
    bool initialised_ = false;
    bool interstitialReady_ = false;
    bool rewardedAvailable_ = false;
    // Keeps a second load from starting while one is waiting for its latency.
    bool rewardedLoading_ = false;
};

// Two placements stand for the ad kinds: the default one for interstitial, the rewarded one for
// rewarded. Each has its own ready and loading flag, so they load and show independently, apart
// from sharing the one screen.
class SandboxAdWorld::Unity : public UnityAdsClient {
public:
    explicit Unity(SandboxAdWorld& world) : world_(world) {}
    int addListener(UnityAdsListener listener) override { return listeners_.add(std::move(listener)); }
    void removeListener(int id) override { listeners_.remove(id); }
    void initialise(const std::string& gameId, bool testMode) override;
    // Speaks for the default placement only; the rewarded one is announced through the ready
    // event.
    bool isReady() const override { return defaultReady_; }
    void show() override;
    void show(const std::string& placementId) override;

    bool ready(AdKind kind) const;

private:
    void loadPlacement(AdKind kind);
    void showDefault();
    // Raises didFinish for each way a show can end, including one that was refused.
    void finished(const std::string& placementId, UnityShowResult result);
    void raiseAll(std::function<void(const UnityAdsListener&)> event);

    SandboxAdWorld& world_;
    Subscribers<UnityAdsListener> listeners_;
    bool initialised_ = false;
    bool defaultReady_ = false;
    bool rewardedReady_ = false;
    bool defaultLoading_ = false;
    bool rewardedLoading_ = false;
};

}  // namespace th
