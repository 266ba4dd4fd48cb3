// The sandbox's googleads, ironsrcads and unityads clients.
#include "platform/sandbox_ad_clients.h"

namespace th {

namespace {
constexpr const char* kNoFill = "No fill";
constexpr const char* kNotInitialised = "Network not initialised";
constexpr const char* kAdShowing = "Another ad is on screen";
}  // namespace

// --- googleads ---

void SandboxAdWorld::Google::initialise(const std::string&) {
    world_.record(AdNetwork::googleads, "initialise");
    initialised_ = true;
}

std::shared_ptr<GoogleInterstitial> SandboxAdWorld::Google::createInterstitial(const std::string&) {
    world_.record(AdNetwork::googleads, "interstitial.create");
    auto ad = std::make_shared<GoogleInterstitialAd>(world_);
    // Only a weak pointer is kept: the caller owns the ad, and ready() reports on the newest one
    // for as long as something else holds it.
    lastInterstitial_ = ad;
    return ad;
}

std::shared_ptr<GoogleBanner> SandboxAdWorld::Google::createBanner(const std::string&, BannerSize size,
                                                                   BannerPosition position) {
    world_.record(AdNetwork::googleads, "banner.create");
    auto banner = std::make_shared<GoogleBannerAd>(world_, size, position);
    lastBanner_ = banner;
    // Stays set from here on, so bannerState() can tell a banner that was dropped from one that
    // was never made.
    bannerCreated_ = true;
    return banner;
}

bool SandboxAdWorld::Google::ready(AdKind kind) const {
    switch (kind) {
        case AdKind::interstitial: {
            auto ad = lastInterstitial_.lock();
            return ad && ad->isLoaded();
        }
        case AdKind::rewarded: return rewarded_.isLoaded();
        case AdKind::banner: {
            auto banner = lastBanner_.lock();
            return banner && banner->state() == GoogleBannerAd::State::Shown;
        }
    }
    return false;
}

std::string SandboxAdWorld::Google::bannerState() const {
    auto banner = lastBanner_.lock();
    // An expired pointer has two readings: no banner was ever created, or its owner let it go,
    // which reads as destroyed whether or not destroy() was called.
    if (!banner) return bannerCreated_ ? "destroyed" : "none";
    switch (banner->state()) {
        case GoogleBannerAd::State::Loading: return "loading";
        case GoogleBannerAd::State::Shown: return "shown " + banner->placement();
        case GoogleBannerAd::State::Destroyed: return "destroyed";
        // Created and Failed both land here, so a banner that got no fill reads the same as one
        // that was never loaded.
        default: return "none";
    }
}

void SandboxAdWorld::GoogleInterstitialAd::load(const AdRequest&) {
    world_.record(AdNetwork::googleads, "interstitial.load");
    // Read now, while fill is looked up at completion: changing the fill during the wait affects
    // this load, but a later initialise() does not.
    const bool initialised = world_.google_->initialised();
    // The weak pointer lets the owner drop the ad while the load is pending; a strong one would
    // keep it alive until the completion ran.
    std::weak_ptr<GoogleInterstitialAd> self = shared_from_this();
    world_.afterLatency([self, initialised, &world = world_] {
        auto ad = self.lock();
        if (!ad) return;  // dropped by its owner: nobody hears of it
        const bool fills = initialised && world.fills(AdNetwork::googleads, AdKind::interstitial);
        // Overwrites the earlier result, so a reload without fill also takes away an ad that was
        // ready.
        ad->loaded_ = fills;
        // Copied at completion, so handlers set after load() still count, and the world's thread
        // works on its own copy while setEvents() may replace the original.
        const auto events = ad->events_;
        if (fills) world.raise([events] { if (events.loaded) events.loaded(); });
        else world.raise([events, initialised] {
            if (events.failedToLoad) events.failedToLoad(initialised ? kNoFill : kNotInitialised);
        });
    });
}

void SandboxAdWorld::GoogleInterstitialAd::show() {
    world_.record(AdNetwork::googleads, "interstitial.show");
    // A show that can't happen returns before takeShowFailure(), so an armed failure is kept for
    // the next show that would have succeeded.
    if (!loaded_ || world_.screen_) return;
    loaded_ = false;
    // The failed show raises no event and has already used up the ad: loaded_ is false, so a new
    // load() is needed before the next show.
    if (world_.takeShowFailure(AdNetwork::googleads, AdKind::interstitial)) return;
    const auto events = events_;
    // Captures the handlers and the world instead of this, because the owner may drop the ad while
    // it is on screen. The ending isn't looked at: finished, skipped or closed, the ad raises
    // closed.
    world_.putOnScreen(AdNetwork::googleads, AdKind::interstitial, [events, &world = world_](Ending) {
        world.raise([events] { if (events.closed) events.closed(); });
    });
    world_.raise([events] { if (events.opening) events.opening(); });
}

int SandboxAdWorld::GoogleRewarded::subscribe(GoogleRewardedEvents events) {
    world_.record(AdNetwork::googleads, "rewarded.subscribe");
    return subscribers_.add(std::move(events));
}

void SandboxAdWorld::GoogleRewarded::load(const AdRequest&, const std::string&) {
    world_.record(AdNetwork::googleads, "rewarded.load");
    const bool initialised = world_.google_->initialised();
    // A plain this is enough here, unlike in the interstitial: the object is a member of Google,
    // which the world owns and replaces in attach() only after clearing the timers.
    world_.afterLatency([this, initialised] {
        const bool fills = initialised && world_.fills(AdNetwork::googleads, AdKind::rewarded);
        loaded_ = fills;
        // Whoever is subscribed at completion hears the result, not whoever was subscribed when
        // load() was called.
        const auto all = subscribers_.copy();
        world_.raise([all, fills, initialised] {
            for (const auto& e : all) {
                if (fills && e.loaded) e.loaded();
                if (!fills && e.failedToLoad) e.failedToLoad(initialised ? kNoFill : kNotInitialised);
            }
        });
    });
}

void SandboxAdWorld::GoogleRewarded::show() {
    world_.record(AdNetwork::googleads, "rewarded.show");
    if (!loaded_ || world_.screen_) return;
    loaded_ = false;
    if (world_.takeShowFailure(AdNetwork::googleads, AdKind::rewarded)) return;
    // The list is copied afresh at the end, so a subscriber who joined during the video gets
    // closed without having had opening. Finished raises rewarded("coins", 1) and then closed;
    // Skipped and Closed raise closed alone.
    world_.putOnScreen(AdNetwork::googleads, AdKind::rewarded, [this](Ending ending) {
        const auto all = subscribers_.copy();
        const bool earned = ending == Ending::Finished;
        world_.raise([all, earned] {
            for (const auto& e : all) {
                if (earned && e.rewarded) e.rewarded("coins", 1);
                if (e.closed) e.closed();
            }
        });
    });
    const auto all = subscribers_.copy();
    world_.raise([all] {
        for (const auto& e : all) {
            if (e.opening) e.opening();
            if (e.started) e.started();
        }
    });
}

std::string SandboxAdWorld::GoogleBannerAd::placement() const {
    const char* where = "";
    switch (position_) {
        case BannerPosition::BottomCenter: where = "bottom-centre"; break;
    }
    return std::string(where) + " " + std::to_string(size_.width) + "x" + std::to_string(size_.height);
}

void SandboxAdWorld::GoogleBannerAd::load(const AdRequest&) {
    world_.record(AdNetwork::googleads, "banner.load");
    // Destroyed is final: a later load() is recorded but doesn't bring the banner back.
    if (state_ == State::Destroyed) return;
    state_ = State::Loading;
    const bool initialised = world_.google_->initialised();
    std::weak_ptr<GoogleBannerAd> self = shared_from_this();
    world_.afterLatency([self, initialised, &world = world_] {
        auto banner = self.lock();
        // Only a banner still waiting takes the result. If destroy() came first it stays
        // destroyed, and when two loads overlap the first completion decides, since the second
        // finds the state already changed.
        if (!banner || banner->state_ != State::Loading) return;
        banner->state_ =
            initialised && world.fills(AdNetwork::googleads, AdKind::banner) ? State::Shown : State::Failed;
    });
}

void SandboxAdWorld::GoogleBannerAd::destroy() {
    world_.record(AdNetwork::googleads, "banner.destroy");
    state_ = State::Destroyed;
}

// --- ironsrcads ---

int SandboxAdWorld::Iron::subscribeRewardedVideo(IronRewardedEvents events) {
    world_.record(AdNetwork::ironsrcads, "rewarded.subscribe");
    return subscribers_.add(std::move(events));
}

// Copies the subscribers on the calling thread and queues a single raise for all of them, so one
// event reaches every subscriber, in order of subscription, before the next queued event starts.
void SandboxAdWorld::Iron::raiseAll(std::function<void(const IronRewardedEvents&)> event) {
    const auto all = subscribers_.copy();
    world_.raise([all, event] {
        for (const auto& e : all) event(e);
    });
}

void SandboxAdWorld::Iron::initialise(const std::string&) {
    world_.record(AdNetwork::ironsrcads, "initialise");
    initialised_ = true;
    // Initialising again with a video available starts nothing, and with a load pending
    // loadRewarded() returns at once, so at most one load is under way.
    if (!rewardedAvailable_) loadRewarded();
}

void SandboxAdWorld::Iron::loadRewarded() {
    if (rewardedLoading_) return;
    rewardedLoading_ = true;
    world_.afterLatency([this] {
        // Cleared whatever the outcome, so a load that got no fill doesn't block the next one.
        rewardedLoading_ = false;
        rewardedAvailable_ = world_.fills(AdNetwork::ironsrcads, AdKind::rewarded);
        // availabilityChanged follows each completed load, with false when there was no fill, even
        // if the value is the same as before.
        const bool available = rewardedAvailable_;
        raiseAll([available](const IronRewardedEvents& e) {
            if (e.availabilityChanged) e.availabilityChanged(available);
        });
    });
}

void SandboxAdWorld::Iron::loadInterstitial() {
    world_.record(AdNetwork::ironsrcads, "interstitial.load");
    const bool initialised = initialised_;
    world_.afterLatency([this, initialised] {
        // No event is raised for the outcome; callers find it through isInterstitialReady().
        interstitialReady_ = initialised && world_.fills(AdNetwork::ironsrcads, AdKind::interstitial);
    });
}

void SandboxAdWorld::Iron::showInterstitial() {
    world_.record(AdNetwork::ironsrcads, "interstitial.show");
    if (!interstitialReady_ || world_.screen_) return;
    interstitialReady_ = false;
    if (world_.takeShowFailure(AdNetwork::ironsrcads, AdKind::interstitial)) return;
    // There is no end callback, which end() allows for, so this ad appears and goes without
    // raising an event.
    world_.putOnScreen(AdNetwork::ironsrcads, AdKind::interstitial, nullptr);
}

void SandboxAdWorld::Iron::showRewardedVideo() {
    world_.record(AdNetwork::ironsrcads, "rewarded.show");
    // The first reason that applies wins: with no video available the error is kNoFill even if
    // another ad is on screen. An armed failure is used up only when neither applies, and it
    // leaves rewardedAvailable_ set, so the next call can show the video.
    const char* error = !rewardedAvailable_ ? kNoFill : world_.screen_ ? kAdShowing : nullptr;
    if (!error && world_.takeShowFailure(AdNetwork::ironsrcads, AdKind::rewarded)) error = "Show failed";
    if (error) {
        const std::string text = error;
        raiseAll([text](const IronRewardedEvents& e) {
            if (e.showFailed) e.showFailed(text);
        });
        return;
    }
    rewardedAvailable_ = false;
    // Finished raises ended, rewarded and closed in that order; Skipped and Closed raise closed
    // alone.
    world_.putOnScreen(AdNetwork::ironsrcads, AdKind::rewarded, [this](Ending ending) {
        const bool earned = ending == Ending::Finished;
        raiseAll([earned](const IronRewardedEvents& e) {
            if (earned && e.ended) e.ended();
            if (earned && e.rewarded) e.rewarded(kPlacement);
            if (e.closed) e.closed();
        });
        // Comes after the closing events are queued, so the next video's availabilityChanged
        // reaches subscribers after closed.
        loadRewarded();
    });
    raiseAll([](const IronRewardedEvents& e) {
        if (e.availabilityChanged) e.availabilityChanged(false);
        if (e.opened) e.opened();
        if (e.started) e.started();
    });
}

void SandboxAdWorld::Iron::setPaused(bool paused) { world_.record(AdNetwork::ironsrcads, paused ? "pause" : "resume"); }

bool SandboxAdWorld::Iron::ready(AdKind kind) const {
    if (kind == AdKind::interstitial) return interstitialReady_;
    if (kind == AdKind::rewarded) return rewardedAvailable_;
    return false;
}

// --- unityads ---

void SandboxAdWorld::Unity::raiseAll(std::function<void(const UnityAdsListener&)> event) {
    const auto all = listeners_.copy();
    world_.raise([all, event] {
        for (const auto& l : all) event(l);
    });
}

void SandboxAdWorld::Unity::initialise(const std::string&, bool) {
    world_.record(AdNetwork::unityads, "initialise");
    initialised_ = true;
    loadPlacement(AdKind::interstitial);
    loadPlacement(AdKind::rewarded);
}

void SandboxAdWorld::Unity::loadPlacement(AdKind kind) {
    const bool isDefault = kind == AdKind::interstitial;
    bool& ready = isDefault ? defaultReady_ : rewardedReady_;
    bool& loading = isDefault ? defaultLoading_ : rewardedLoading_;
    // A repeated initialise() stops here for a placement that is ready or already loading, so no
    // second ready event is raised for it.
    if (ready || loading) return;
    loading = true;
    world_.afterLatency([this, kind, isDefault] {
        bool& ready = isDefault ? defaultReady_ : rewardedReady_;
        (isDefault ? defaultLoading_ : rewardedLoading_) = false;
        ready = world_.fills(AdNetwork::unityads, kind);
        // No fill raises nothing: listeners hear of a load only when its placement becomes ready.
        if (!ready) return;
        const std::string id(isDefault ? kUnityDefaultPlacement : kUnityRewardedPlacement);
        raiseAll([id](const UnityAdsListener& l) {
            if (l.ready) l.ready(id);
        });
    });
}

void SandboxAdWorld::Unity::finished(const std::string& placementId, UnityShowResult result) {
    raiseAll([placementId, result](const UnityAdsListener& l) {
        if (l.didFinish) l.didFinish(placementId, result);
    });
}

void SandboxAdWorld::Unity::show() {
    world_.record(AdNetwork::unityads, "interstitial.show");
    showDefault();
}

// Shared by both forms of show(), which differ in what they record: the call without an id is
// "interstitial.show", the one with the default id "placement.show".
void SandboxAdWorld::Unity::showDefault() {
    const std::string id(kUnityDefaultPlacement);
    // A refusal is reported too: listeners get didFinish with Failed and no didStart before it.
    if (!defaultReady_ || world_.screen_) return finished(id, UnityShowResult::Failed);
    defaultReady_ = false;
    if (world_.takeShowFailure(AdNetwork::unityads, AdKind::interstitial)) return finished(id, UnityShowResult::Failed);
    world_.putOnScreen(AdNetwork::unityads, AdKind::interstitial, [this, id](Ending ending) {
        // Closed and Skipped both become UnityShowResult::Skipped; only a video that ran to its
        // end reports Finished.
        finished(id, ending == Ending::Finished ? UnityShowResult::Finished : UnityShowResult::Skipped);
    });
    raiseAll([id](const UnityAdsListener& l) {
        if (l.didStart) l.didStart(id);
    });
}

void SandboxAdWorld::Unity::show(const std::string& placementId) {
    world_.record(AdNetwork::unityads, "placement.show");
    if (placementId == kUnityDefaultPlacement) return showDefault();
    // An id that is neither placement fails in the same way as a rewarded video that isn't ready.
    // These refusals come before takeShowFailure() and leave an armed failure in place.
    if (placementId != kUnityRewardedPlacement || !rewardedReady_ || world_.screen_)
        return finished(placementId, UnityShowResult::Failed);
    rewardedReady_ = false;
    if (world_.takeShowFailure(AdNetwork::unityads, AdKind::rewarded))
        return finished(placementId, UnityShowResult::Failed);
    world_.putOnScreen(AdNetwork::unityads, AdKind::rewarded, [this, placementId](Ending ending) {
        finished(placementId, ending == Ending::Finished ? UnityShowResult::Finished : UnityShowResult::Skipped);
    });
    raiseAll([placementId](const UnityAdsListener& l) {
        if (l.didStart) l.didStart(placementId);
    });
}

bool SandboxAdWorld::Unity::ready(AdKind kind) const {
    if (kind == AdKind::interstitial) return defaultReady_;
    if (kind == AdKind::rewarded) return rewardedReady_;
    return false;
}

}  // namespace th
