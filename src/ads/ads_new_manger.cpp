// The adapters' network start-up, interstitials with their fallback table, the banner, the
// application pause, and the hand-over of client events to the main thread.
#include "ads/ads_new_manger.h"

#include <tuple>

#include "ads/ad_data.h"
#include "ads/main_thread_handoff.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "platform/game_analytics.h"
#include "progress/keys.h"

namespace th {

// Connects one object to the clients of three ad networks and shows interstitials through
// whichever has one ready. Clients are looked up in the runtime's services at each use, and an
// absent one is skipped. Their events pass through toMain, which copies the arguments and queues
// the handler for the main thread, so the handlers change state there only. showInterstitialOf
// asks one network and, if it has nothing loaded, starts a load for a later turn and passes the
// request on. onDestroy closes the hand-over and removes the subscriptions.
bool Ads_NewManger::AdmobAdReady = false;

namespace {
bool on(const std::string& flag) { return flag == "yes"; }
}  // namespace

// The cast is unchecked: an object of this class has to be an AdData, or reading its identifiers
// is undefined behaviour.
const AdData& Ads_NewManger::policy() const { return static_cast<const AdData&>(*this); }

GoogleAdsClient* Ads_NewManger::googleClient() const { return runtime().services().find<GoogleAdsClient>(); }
IronSourceClient* Ads_NewManger::ironClient() const { return runtime().services().find<IronSourceClient>(); }
UnityAdsClient* Ads_NewManger::unityClient() const { return runtime().services().find<UnityAdsClient>(); }
GameAnalytics* Ads_NewManger::analytics() const { return runtime().services().find<GameAnalytics>(); }

// --- Hand-over to the main thread ---

template <class... A>
std::function<void(A...)> Ads_NewManger::toMain(void (Ads_NewManger::*handler)(A...)) {
    // Created by the first wrapped handler and shared by all later ones. Each callback holds its
    // own reference, so the hand-off outlives this object for as long as a client keeps the
    // callback.
    if (!handoff_) handoff_ = std::make_shared<MainThreadHandoff>(runtime().mainThread());
    // Taken here, on the main thread: the client's thread touches only these copies.
    return [handoff = handoff_, self = ref<Ads_NewManger>(), handler](A... args) {
        // The values are stored decayed, as copies, because an argument passed by reference may be
        // gone by the time the main thread runs the handler.
        handoff->post([self, handler, values = std::make_tuple(std::decay_t<A>(args)...)] {
            // Looked up again on the main thread: an event queued before the object went away
            // finds an empty reference and is dropped.
            if (Ads_NewManger* adapters = self.get())
                std::apply([&](const auto&... v) { (adapters->*handler)(v...); }, values);
        });
    };
}

void Ads_NewManger::onDestroy() {
    // Closed ahead of the unsubscribing, since a client can still raise events until its own
    // subscription is removed.
    if (handoff_) handoff_->close();
    if (googleRewardedSubscription_ && rewardBasedVideo) rewardBasedVideo->unsubscribe(googleRewardedSubscription_);
    if (IronSourceClient* iron = ironClient(); iron && ironRewardedSubscription_)
        iron->unsubscribeRewardedVideo(ironRewardedSubscription_);
    if (UnityAdsClient* unity = unityClient(); unity && unityListener_) unity->removeListener(unityListener_);
}

// --- Initialisation ---

void Ads_NewManger::AdsIntlize() {
    // The client is initialised before anything is requested from it; both requests below do
    // nothing when it is absent.
    if (GoogleAdsClient* google = googleClient()) google->initialise(policy().AppId);
    RequestInterstitial();
    RequestRewardAd();
}

void Ads_NewManger::InitIron() {
    IronSourceClient* iron = ironClient();
    if (!iron) return;
    IronRewardedEvents events;
    events.opened = toMain(&Ads_NewManger::RewardedVideoAdOpenedEvent);
    events.closed = toMain(&Ads_NewManger::RewardedVideoAdClosedEvent);
    events.availabilityChanged = toMain(&Ads_NewManger::RewardedVideoAvailabilityChangedEvent);
    events.started = toMain(&Ads_NewManger::RewardedVideoAdStartedEvent);
    events.ended = toMain(&Ads_NewManger::RewardedVideoAdEndedEvent);
    events.rewarded = toMain(&Ads_NewManger::RewardedVideoAdRewardedEvent);
    events.showFailed = toMain(&Ads_NewManger::RewardedVideoAdShowFailedEvent);
    // A repeated start replaces the old subscription; keeping both would deliver each event twice
    // and so handle a reward twice.
    if (ironRewardedSubscription_) iron->unsubscribeRewardedVideo(ironRewardedSubscription_);
    // Subscribed before initialise, so events raised during the start already have handlers.
    ironRewardedSubscription_ = iron->subscribeRewardedVideo(std::move(events));
    iron->initialise(policy().IronId);
}

void Ads_NewManger::InitUnityAds() {
    UnityAdsClient* unity = unityClient();
    if (!unity) return;
    // Added once and kept until onDestroy, because this method runs again whenever a show finds
    // the network not ready.
    if (!unityListener_) {
        UnityAdsListener listener;
        listener.ready = toMain(&Ads_NewManger::OnUnityAdsReady);
        listener.didStart = toMain(&Ads_NewManger::OnUnityAdsDidStart);
        listener.didError = toMain(&Ads_NewManger::OnUnityAdsDidError);
        listener.didFinish = toMain(&Ads_NewManger::OnUnityAdsDidFinish);
        unityListener_ = unity->addListener(std::move(listener));
    }
    unity->initialise(policy().UnityId, false);
}

void Ads_NewManger::RequestRewardAd() {
    GoogleAdsClient* google = googleClient();
    if (!google) return;
    // Points at an object the client hands out by reference, so it is not owned here; onDestroy
    // uses the same pointer to unsubscribe.
    rewardBasedVideo = &google->rewardedVideo();
    GoogleRewardedEvents events;
    events.loaded = toMain(&Ads_NewManger::HandleRewardBasedVideoLoaded);
    events.failedToLoad = toMain(&Ads_NewManger::HandleRewardBasedVideoFailedToLoad);
    events.opening = toMain(&Ads_NewManger::HandleRewardBasedVideoOpened);
    events.started = toMain(&Ads_NewManger::HandleRewardBasedVideoStarted);
    events.rewarded = toMain(&Ads_NewManger::HandleRewardBasedVideoRewarded);
    events.closed = toMain(&Ads_NewManger::HandleRewardBasedVideoClosed);
    events.leftApplication = toMain(&Ads_NewManger::HandleRewardBasedVideoLeftApplication);
    if (googleRewardedSubscription_) rewardBasedVideo->unsubscribe(googleRewardedSubscription_);
    googleRewardedSubscription_ = rewardBasedVideo->subscribe(std::move(events));
    RequestRewardBasedVideo();
}

// --- googleads interstitial ---

void Ads_NewManger::RequestInterstitial() {
    GoogleAdsClient* google = googleClient();
    if (!google) return;
    // Each request takes a new interstitial in place of the previous one, so the handlers have to
    // be set again, and before load, or an early result would be missed.
    interstitial = google->createInterstitial(policy().AdmobId);
    GoogleInterstitialEvents events;
    events.loaded = toMain(&Ads_NewManger::HandleOnAdLoaded);
    events.failedToLoad = toMain(&Ads_NewManger::HandleOnAdFailedToLoad);
    events.opening = toMain(&Ads_NewManger::HandleOnAdOpened);
    events.closed = toMain(&Ads_NewManger::HandleOnAdClosed);
    events.leavingApplication = toMain(&Ads_NewManger::HandleOnAdLeavingApplication);
    interstitial->setEvents(std::move(events));
    interstitial->load(AdRequest{TestDevice});
}

// Set through the hand-over, so it can lag behind the client; the show path asks isLoaded instead
// of this flag.
void Ads_NewManger::HandleOnAdLoaded() { AdmobAdReady = true; }
void Ads_NewManger::HandleOnAdFailedToLoad(const std::string&) {}
void Ads_NewManger::HandleOnAdOpened() {}
void Ads_NewManger::HandleOnAdClosed() { AdmobAdReady = false; }
void Ads_NewManger::HandleOnAdLeavingApplication() { AdmobAdReady = false; }

// --- Interstitial show and fallback ---

void Ads_NewManger::reportShow(const char* network, const char* placement) const {
    // Sent just before the client's show call, so it counts attempts, not finished views.
    if (GameAnalytics* client = analytics()) client->adEvent({"show", "interstitial", network, placement});
}

bool Ads_NewManger::IsIronSourceInterstitialAvailable() const {
    const IronSourceClient* iron = ironClient();
    return iron && iron->isInterstitialReady();
}

void Ads_NewManger::LoadIronSourceInterstitial() {
    if (IsIronSourceInterstitialAvailable()) return;
    if (IronSourceClient* iron = ironClient()) iron->loadInterstitial();
}

void Ads_NewManger::ShowIronSourceInterstitial() { showInterstitialOf(kIron); }
void Ads_NewManger::showads_unity() { showInterstitialOf(kUnity); }
void Ads_NewManger::ShowAdmob_ad() { showInterstitialOf(kGoogle); }

// Hands the request to one network at most: second is asked only if first is switched off, not if
// first has no ad.
void Ads_NewManger::passOn(Network first, Network second) {
    auto switchedOn = [](Network n) {
        return on(n == kGoogle ? AdData::googleads : n == kIron ? AdData::ironsrcads : AdData::unityads);
    };
    if (switchedOn(first)) showInterstitialOf(first);
    else if (switchedOn(second)) showInterstitialOf(second);
}

void Ads_NewManger::showInterstitialOf(Network network) {
    // Depth 0 marks a new request, not a fallback, and forgets the networks asked last time.
    if (fallbackDepth_ == 0) askedInRequest_ = 0;
    // The fallback orders lead back to networks already tried: the request ends there.
    if (askedInRequest_ & network) return;
    // Network values are used as separate bits. Marking before the fallback ends the recursion:
    // with all switched on and none ready, unity passes to ironsource, which passes back to unity
    // and stops, while google passes to ironsource, then unity, then stops at ironsource.
    askedInRequest_ |= network;
    ++fallbackDepth_;
    switch (network) {
        case kIron:
            if (IsIronSourceInterstitialAvailable()) {
                reportShow("ironsource", " IS-done");
                ironClient()->showInterstitial();
                break;
            }
            // The load serves a later turn; this request moves on without waiting for it.
            if (IronSourceClient* iron = ironClient()) iron->loadInterstitial();
            passOn(kUnity, kGoogle);
            break;
        case kUnity:
            if (UnityAdsClient* unity = unityClient(); unity && unity->isReady()) {
                reportShow("UnityAds", " UnitAds - done");
                unity->show();
                break;
            }
            InitUnityAds();
            passOn(kIron, kGoogle);
            break;
        case kGoogle:
            if (interstitial && interstitial->isLoaded()) {
                reportShow("Admob", " Admob done");
                interstitial->show();
                break;
            }
            RequestInterstitial();
            passOn(kIron, kUnity);
            break;
    }
    // The cases leave by break, not return, so this always balances the increment; a depth left
    // above 0 would keep old marks and block later requests.
    --fallbackDepth_;
}

// --- Banner ---

void Ads_NewManger::ShowBanner() {
    if (bannerView) return;
    if (!on(AdData::NeedBannerAd)) return;
    // Any text but "yes" lets the banner through, whereas CallMyAds needs the exact "no" for an
    // interstitial.
    if (prefs().getString(keys::adsbuyed.name) != "yes") RequestBanner();
    else CloseAdmob_banner();
}

void Ads_NewManger::RequestBanner() {
    GoogleAdsClient* google = googleClient();
    if (!google) return;
    bannerView = google->createBanner(policy().Admob_bannerId, BannerSize{320, 50}, BannerPosition::BottomCenter);
    bannerView->load(AdRequest{TestDevice});
}

void Ads_NewManger::CloseAdmob_banner() {
    if (bannerView) bannerView->destroy();
}

// --- Application pause ---

void Ads_NewManger::onApplicationPause(bool paused) {
    Log::info(std::string("OnApplicationPause isPaused=") + (paused ? "True" : "False"));
    // Only this client is told of the pause here; the other two get no call.
    if (IronSourceClient* iron = ironClient()) iron->setPaused(paused);
}

}  // namespace th
