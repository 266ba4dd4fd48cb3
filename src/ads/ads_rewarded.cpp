// The rewarded-video chain over the three networks, the networks' rewarded events, and the one
// place every finished video ends in.
#include "ads/ad_data.h"
#include "ads/ads_new_manger.h"
#include "engine/describe.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "level/resultmanager.h"
#include "services/my_toast.h"

namespace th {

namespace {
const char* trueFalse(bool value) { return value ? "True" : "False"; }
}  // namespace

bool Ads_NewManger::IsIronSourceRewardVideoAvailable() const {
    // A missing client counts as "no video available", so the request moves on to the next
    // network.
    const IronSourceClient* iron = ironClient();
    return iron && iron->isRewardedVideoAvailable();
}

// Start of the full chain: ironsrcads if it has a video now, else googleads, else unityads. Each
// step is handed the same R_type and stores it again, because each can also be called directly as
// its own entry point.
void Ads_NewManger::ShowIronSourceRewardVideo(RewardAdCall::RewardType_enum R_type) {
    RewardAdd = R_type;
    Log::info("---- ShowRewardVideo available=");
    if (IsIronSourceRewardVideoAvailable()) {
        // The client needs no second null check: the availability test is true only when
        // ironClient() is not null.
        ironClient()->showRewardedVideo();
        return;
    }
    Show_Admob_reward(R_type);
}

void Ads_NewManger::Show_Admob_reward(RewardAdCall::RewardType_enum R_type) {
    RewardAdd = R_type;
    // The pointer stays null until RequestRewardAd has run, which counts as "not loaded" here.
    if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
        rewardBasedVideo->show();
        return;
    }
    // Unity gets the present request; the load that follows is for the next one, so that a later
    // call can find a googleads video ready.
    Show_unity_reward(R_type);
    RequestRewardBasedVideo();
}

// Last step of the chain: it asks for no readiness and has nothing to fall back to. Without a
// client the request ends here, with only RewardAdd changed.
void Ads_NewManger::Show_unity_reward(RewardAdCall::RewardType_enum R_type) {
    // Stored before the show, since the finish event brings back a placement and a result but no
    // reward type.
    RewardAdd = R_type;
    if (UnityAdsClient* unity = unityClient()) unity->show(myPlacementId);
}

void Ads_NewManger::RequestRewardBasedVideo() {
    // Nothing to load into before RequestRewardAd has taken the shared object.
    if (rewardBasedVideo) rewardBasedVideo->load(AdRequest{}, policy().RewardBasedVideo_Id);
}

// The rewarded handlers of all three networks end here. None of them passes a RewardType_enum, so
// the type comes from RewardAdd: after a request for Health_reward the toast reads "Reward Ad Done
// Health_reward" and VideoReward receives that same value.
void Ads_NewManger::FinalResult_reward() {
    MyToast::show("Reward Ad Done " + RewardAdCall::name(RewardAdd));
    if (Resultmanager* results = Resultmanager::mee.get()) results->VideoReward(RewardAdd);
    else Log::warning("Ads_NewManger: no Resultmanager to pay " + RewardAdCall::name(RewardAdd));
}

// --- googleads rewarded video ---

void Ads_NewManger::HandleRewardBasedVideoLoaded() {}

// Starts no new load. The next one comes from a later call, such as Show_Admob_reward finding
// nothing loaded.
void Ads_NewManger::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
    Log::info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}

void Ads_NewManger::HandleRewardBasedVideoOpened() { Log::info("HandleRewardBasedVideoOpened event received"); }
void Ads_NewManger::HandleRewardBasedVideoStarted() { Log::info("HandleRewardBasedVideoStarted event received"); }

void Ads_NewManger::HandleRewardBasedVideoClosed() {
    Log::info("HandleRewardBasedVideoClosed event received");
    // A shown video is used up, so the next is loaded as soon as this one closes, whether or not
    // it paid.
    RequestRewardBasedVideo();
}

// The network's own type and amount go to the log only; what is paid depends on RewardAdd.
void Ads_NewManger::HandleRewardBasedVideoRewarded(const std::string& type, double amount) {
    Log::info("HandleRewardBasedVideoRewarded event received for " + formatFloat(float(amount)) + " " + type);
    FinalResult_reward();
}

void Ads_NewManger::HandleRewardBasedVideoLeftApplication() {
    Log::info("HandleRewardBasedVideoLeftApplication event received");
}

// --- ironsrcads rewarded video ---

void Ads_NewManger::RewardedVideoAdOpenedEvent() { Log::info("----- Reward video Opened event"); }
void Ads_NewManger::RewardedVideoAdClosedEvent() { Log::info("----- Reward video Closed event"); }

// Only logged: no flag is kept, as ShowIronSourceRewardVideo asks the client afresh at each
// request.
void Ads_NewManger::RewardedVideoAvailabilityChangedEvent(bool available) {
    Log::info(std::string("----- Reward video Availablity event available=") + trueFalse(available));
}

void Ads_NewManger::RewardedVideoAdStartedEvent() { Log::info("----- Reward video Started event"); }
void Ads_NewManger::RewardedVideoAdEndedEvent() { Log::info("----- Reward video Ended event"); }

// Payment hangs on this event alone; the Ended and Closed handlers just log, so a video that is
// closed without it pays nothing.
void Ads_NewManger::RewardedVideoAdRewardedEvent(const std::string&) {
    Log::info("----- Reward video rewarded event");
    FinalResult_reward();
}

// Pays nothing and does not resume the chain, which moves past ironsrcads only when no video is
// available before the show.
void Ads_NewManger::RewardedVideoAdShowFailedEvent(const std::string&) {
    Log::info("----- Reward video show failed event");
}

// --- unityads ---

void Ads_NewManger::OnUnityAdsReady(const std::string&) {}
void Ads_NewManger::OnUnityAdsDidStart(const std::string&) {}
void Ads_NewManger::OnUnityAdsDidError(const std::string&) {}

void Ads_NewManger::OnUnityAdsDidFinish(const std::string& placementId, UnityShowResult result) {
    switch (result) {
        case UnityShowResult::Failed:
            Log::warning("The ad did not finish due to an error.");
            break;
        case UnityShowResult::Finished:
            // Only the rewarded placement pays: an interstitial video watched to its end reports
            // the same outcome, and must not pay a reward.
            if (placementId == myPlacementId) FinalResult_reward();
            break;
        // A skipped video is no error, so it ends without a warning and without a reward.
        case UnityShowResult::Skipped:
            break;
    }
}

}  // namespace th
