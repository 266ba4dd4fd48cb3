// The three ad network clients, one interface each, with exactly the operations and events the
// ad adapters use. Clients raise their events on a thread of their own: a handler must hand the
// work over to the main thread before it touches game state.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace th {

// --- googleads ---

// An ad request; the test device is added to interstitial and banner requests only.
struct AdRequest {
    std::string testDevice;
};

struct GoogleInterstitialEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void()> leavingApplication;
};

// One interstitial: created for a unit id, loaded once, shown once.
class GoogleInterstitial {
public:
    virtual ~GoogleInterstitial() = default;
    // Attaches the handlers of this object's events.
    virtual void setEvents(GoogleInterstitialEvents events) = 0;
    virtual void load(const AdRequest& request) = 0;
    // True once a load has succeeded, until the ad is shown.
    virtual bool isLoaded() const = 0;
    // Full-screen; the closed event comes when the player dismisses it.
    virtual void show() = 0;
};

struct GoogleRewardedEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> started;
    std::function<void(const std::string& type, double amount)> rewarded;
    std::function<void()> closed;
    std::function<void()> leftApplication;
};

// The client's single shared rewarded-video object.
class GoogleRewardedVideo {
public:
    virtual ~GoogleRewardedVideo() = default;
    // Adds a set of handlers; the returned id removes it again.
    virtual int subscribe(GoogleRewardedEvents events) = 0;
    virtual void unsubscribe(int id) = 0;
    virtual void load(const AdRequest& request, const std::string& unitId) = 0;
    virtual bool isLoaded() const = 0;
    // The rewarded event comes only when the player has earned the reward.
    virtual void show() = 0;
};

enum class BannerPosition { BottomCenter };
struct BannerSize {
    int width = 320;
    int height = 50;
};

// Shows itself once loaded and stays until destroyed.
class GoogleBanner {
public:
    virtual ~GoogleBanner() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void destroy() = 0;
    virtual bool destroyed() const = 0;
};

class GoogleAdsClient {
public:
    virtual ~GoogleAdsClient() = default;
    virtual void initialise(const std::string& appId) = 0;
    virtual std::shared_ptr<GoogleInterstitial> createInterstitial(const std::string& unitId) = 0;
    virtual GoogleRewardedVideo& rewardedVideo() = 0;
    virtual std::shared_ptr<GoogleBanner> createBanner(const std::string& unitId, BannerSize size,
                                                       BannerPosition position) = 0;
};

// --- ironsrcads ---

struct IronRewardedEvents {
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void(bool available)> availabilityChanged;
    std::function<void()> started;
    std::function<void()> ended;
    std::function<void(const std::string& placement)> rewarded;
    std::function<void(const std::string& error)> showFailed;
};

class IronSourceClient {
public:
    virtual ~IronSourceClient() = default;
    virtual int subscribeRewardedVideo(IronRewardedEvents events) = 0;
    virtual void unsubscribeRewardedVideo(int id) = 0;
    // Interstitials and the rewarded video become available over time.
    virtual void initialise(const std::string& appKey) = 0;
    virtual bool isInterstitialReady() const = 0;
    virtual void loadInterstitial() = 0;
    virtual void showInterstitial() = 0;
    virtual bool isRewardedVideoAvailable() const = 0;
    virtual void showRewardedVideo() = 0;
    // True on application pause, false on resume.
    virtual void setPaused(bool paused) = 0;
};

// --- unityads ---

enum class UnityShowResult { Failed, Skipped, Finished };

struct UnityAdsListener {
    std::function<void(const std::string& placementId)> ready;
    std::function<void(const std::string& placementId)> didStart;
    std::function<void(const std::string& message)> didError;
    std::function<void(const std::string& placementId, UnityShowResult result)> didFinish;
};

class UnityAdsClient {
public:
    virtual ~UnityAdsClient() = default;
    virtual int addListener(UnityAdsListener listener) = 0;
    virtual void removeListener(int id) = 0;
    // Repeated initialisation is harmless.
    virtual void initialise(const std::string& gameId, bool testMode) = 0;
    // The default (interstitial video) placement.
    virtual bool isReady() const = 0;
    virtual void show() = 0;
    // A named placement; its outcome comes back through didFinish with the placement id.
    virtual void show(const std::string& placementId) = 0;
};

}  // namespace th
