// The ad network adapters: start the three network clients, request, preload and show their
// interstitials, rewarded videos and the banner, fall back from an empty network to another,
// and receive the clients' events on the main thread. The ad policy AdData is the only subclass,
// so these run on the one persistent AdData object (other behaviours reach them as AdData.mee).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ads/reward_ad_call.h"
#include "engine/describe.h"
#include "platform/ad_network_clients.h"

namespace th {

class AdData;
class GameAnalytics;
class MainThreadHandoff;

class Ads_NewManger : public Behaviour {
public:
    // true from a googleads interstitial's loaded event until one is closed or leaves the app.
    static bool AdmobAdReady;

    // --- Initialisation ---
    void AdsIntlize();
    void InitIron();
    void InitUnityAds();

    // --- Interstitials ---
    void RequestInterstitial();
    void ShowAdmob_ad();
    void ShowIronSourceInterstitial();
    void showads_unity();
    bool IsIronSourceInterstitialAvailable() const;
    void LoadIronSourceInterstitial();

    // --- Rewarded videos ---
    void ShowIronSourceRewardVideo(RewardAdCall::RewardType_enum R_type);
    void Show_Admob_reward(RewardAdCall::RewardType_enum R_type);
    void Show_unity_reward(RewardAdCall::RewardType_enum R_type);
    bool IsIronSourceRewardVideoAvailable() const;
    void RequestRewardAd();

    // --- Banner ---
    void ShowBanner();
    void RequestBanner();
    void CloseAdmob_banner();

    void onApplicationPause(bool paused) override;
    void onDestroy() override;

    // --- Event handlers: called on the main thread once the client's event is handed over ---
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoRewarded(const std::string& type, double amount);
    void HandleRewardBasedVideoLeftApplication();
    void OnUnityAdsReady(const std::string& placementId);
    void OnUnityAdsDidStart(const std::string& placementId);
    void OnUnityAdsDidError(const std::string& message);
    void OnUnityAdsDidFinish(const std::string& placementId, UnityShowResult result);

    static void resetStatics() { AdmobAdReady = false; }
    // The reward type of the rewarded video asked for last.
    RewardAdCall::RewardType_enum rewardAdd() const { return RewardAdd; }

    // The names the console and delayed calls reach, declared on the policy's type.
    template <class T>
    static void describeAdapters(TypeBuilder<T>& b);

protected:
    Ads_NewManger() = default;
    // The game-analytics client of the service bundle, or nullptr.
    GameAnalytics* analytics() const;

private:
    enum Network : std::uint8_t { kGoogle = 1, kIron = 2, kUnity = 4 };

    const AdData& policy() const;
    GoogleAdsClient* googleClient() const;
    IronSourceClient* ironClient() const;
    UnityAdsClient* unityClient() const;
    // A handler for a client: called on the client's thread, it hands the call to the main
    // thread, where it runs on this behaviour if it still exists (defined in the .cpp).
    template <class... A>
    std::function<void(A...)> toMain(void (Ads_NewManger::*handler)(A...));

    void RequestRewardBasedVideo();
    void FinalResult_reward();
    void reportShow(const char* network, const char* placement) const;
    // One show request over the fallback table: a network is asked at most once per request.
    void showInterstitialOf(Network network);
    // Passes the request on to the first switched-on network of the two.
    void passOn(Network first, Network second);

    // ironsrcads rewarded-video handlers.
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent(const std::string& placement);
    void RewardedVideoAdShowFailedEvent(const std::string& error);

    // The interstitial last requested; the one before is dropped (and with it its events).
    std::shared_ptr<GoogleInterstitial> interstitial;
    // The client's shared rewarded-video object, taken at the first RequestRewardAd.
    GoogleRewardedVideo* rewardBasedVideo = nullptr;
    // The banner last created; a destroyed one stays here, which keeps ShowBanner from
    // making another.
    std::shared_ptr<GoogleBanner> bannerView;
    std::string TestDevice = "9A3F1C0B7E2D4A6F8B1C3D5E7F9A0B2C";
    RewardAdCall::RewardType_enum RewardAdd = RewardAdCall::Coins_reward;
    std::string myPlacementId = "rewardedVideo";

    // Each client hears of our handlers once, however often it is initialised: a second
    // subscription replaces the first, so one rewarded event pays one reward.
    int googleRewardedSubscription_ = 0;
    int ironRewardedSubscription_ = 0;
    int unityListener_ = 0;
    std::shared_ptr<MainThreadHandoff> handoff_;
    // Networks already asked within the show request under way, and how deep the fallback is.
    std::uint8_t askedInRequest_ = 0;
    int fallbackDepth_ = 0;
};

template <class T>
void Ads_NewManger::describeAdapters(TypeBuilder<T>& b) {
    b.staticField("AdmobAdReady", &AdmobAdReady)
        .field("TestDevice", &Ads_NewManger::TestDevice)
        .field("RewardAdd", &Ads_NewManger::RewardAdd)
        .field("myPlacementId", &Ads_NewManger::myPlacementId)
        .readOnlyField("interstitial",
                       [](const T& a) {
                           const auto& i = a.Ads_NewManger::interstitial;
                           return !i ? std::string("none") : i->isLoaded() ? "loaded" : "not loaded";
                       })
        .readOnlyField("rewardBasedVideo",
                       [](const T& a) {
                           const auto* v = a.Ads_NewManger::rewardBasedVideo;
                           return !v ? std::string("none") : v->isLoaded() ? "loaded" : "not loaded";
                       })
        .readOnlyField("bannerView",
                       [](const T& a) {
                           const auto& banner = a.Ads_NewManger::bannerView;
                           return !banner ? std::string("none") : banner->destroyed() ? "destroyed" : "live";
                       })
        .op("AdsIntlize", &Ads_NewManger::AdsIntlize)
        .op("InitIron", &Ads_NewManger::InitIron)
        .op("InitUnityAds", &Ads_NewManger::InitUnityAds)
        .op("RequestInterstitial", &Ads_NewManger::RequestInterstitial)
        .op("ShowAdmob_ad", &Ads_NewManger::ShowAdmob_ad)
        .op("ShowIronSourceInterstitial", &Ads_NewManger::ShowIronSourceInterstitial)
        .op("showads_unity", &Ads_NewManger::showads_unity)
        .op("LoadIronSourceInterstitial", &Ads_NewManger::LoadIronSourceInterstitial)
        .op("ShowIronSourceRewardVideo", &Ads_NewManger::ShowIronSourceRewardVideo)
        .op("Show_Admob_reward", &Ads_NewManger::Show_Admob_reward)
        .op("Show_unity_reward", &Ads_NewManger::Show_unity_reward)
        .op("RequestRewardAd", &Ads_NewManger::RequestRewardAd)
        .op("ShowBanner", &Ads_NewManger::ShowBanner)
        .op("RequestBanner", &Ads_NewManger::RequestBanner)
        .op("CloseAdmob_banner", &Ads_NewManger::CloseAdmob_banner)
        .statics(&Ads_NewManger::resetStatics);
}

}  // namespace th
