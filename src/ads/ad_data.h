// The ad policy's persistent object: the remote configuration fields (process-wide statics with
// built-in defaults) and the registered instance through which every page reaches the ad layer.
#pragma once

#include <string>

#include "ads/reward_type.h"
#include "engine/describe.h"
#include "engine/sprite.h"

namespace th {

class AdData : public Behaviour {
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
    static Sprite MenuAd_Image;  // the downloaded promotion picture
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

    // The splash logo of the first scene; hidden when the first scene is left.
    ObjectRef logo;
    // The running cooldown between interstitials and the length it is reloaded with.
    float Addtoadddelay = 30.0f;
    float Readadtoaddelay = 30.0f;

    // Boot: registers mee, starts the game-data download, then StartIntilizeAds.
    void onStart() override;

    // Starts the ad networks when the network is available; the remote data calls it again
    // once a document or title data has been applied.
    void StartIntilizeAds();

    // The policy's entry points; their decisions are built with the ad layer itself.
    void loadads();
    void Show_Ad(float delay, const std::string& page);
    void ShowIronSourceRewardVideo(RewardAdCall::RewardType_enum type);
};

}  // namespace th
