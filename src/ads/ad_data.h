// The ad policy: decides when an interstitial may be shown and over which network, turns some
// requests into the rating prompt or the discount pop-up, starts the networks at boot, and
// holds the remote configuration (process-wide statics with built-in defaults). One instance
// lives on the first scene's persistent object; every page reaches it through `mee`.
#pragma once

#include <string>

#include "ads/ads_new_manger.h"
#include "engine/describe.h"
#include "engine/sprite.h"

namespace th {

class AdData : public Ads_NewManger {
    TH_BEHAVIOUR(AdData)
public:
    static void describe(TypeBuilder<AdData>& b);

    // The one instance, registered before its first frame. Empty while no scene carries the ad
    // policy: every call through it is then skipped (see ad_calls.h).
    static Ref<AdData> mee;

    // Remote configuration. String switches are on only for the exact text "yes".
    static std::string NeedMenuAd;
    static std::string NeedBannerAd;
    static std::string needExternalAd;
    static std::string MenuAdUrl;
    static std::string MenuAd2Url;
    static std::string MenuAdImage;
    // The downloaded promotion picture; empty while there is none.
    static Sprite MenuAd_Image;
    static std::string GameToDownload;
    static float AddDelay;     // level-complete ad delay, and the interstitial re-request delay
    static float AddDelay_lf;  // level-fail ad delay
    static float AddDelay_ls;  // level-select ad delay
    static float MAddDelay;    // menu ad delay
    static std::string forceOpen;
    static std::string externalwelcome;
    static std::string NeedRate;
    static std::string showads;
    static std::string isinSale;
    static std::string infomsg;
    static std::string addtitle;
    static std::string ShowReward;
    static std::string googleads;
    static std::string ironsrcads;
    static std::string unityads;
    static std::string policylink;
    static int RateAtNum;
    static int DiscPopAt;
    static bool RequestRaised;

    static void resetConfiguration();

    // Scene settings: the splash logo, the network identifiers and the cooldown length.
    ObjectRef logo;
    std::string AppId;
    std::string Admob_bannerId;
    std::string AdmobId;
    std::string RewardBasedVideo_Id;
    std::string IronId;
    std::string UnityId;
    // The running cooldown, counting down every frame; its scene value is the cooldown length.
    float Addtoadddelay = 0;
    // The length the countdown is reloaded with, copied from Addtoadddelay at creation.
    float Readadtoaddelay = 0;

    void Show_Ad(float Ad_delay, const std::string& Ad_page);
    void loadads();
    void StartIntilizeAds();
    void AdInit();

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

    int tempCount() const { return TempCount; }
    int turnCount() const { return CCount; }
    bool canShowAd() const { return CanShowAd; }

private:
    // Run only as the delayed calls scheduled by Show_Ad and StartIntilizeAds.
    void CallMyAds();
    void CallAfterLoad();

    bool CanShowAd = true;  // the cooldown has run out
    int TempCount = 0;      // decisions made in this process
    int CCount = 0;         // interstitial turns taken in this process
};

}  // namespace th
