// Page hooks and ad controls that scenes bind: each forwards to the ad layer on AdData.mee with
// a fixed delay, page code or reward type, and does nothing while AdData.mee is empty.
#pragma once

#include "ads/reward_ad_call.h"
#include "engine/describe.h"

namespace th {

class TestMyAds : public Behaviour {
    TH_BEHAVIOUR(TestMyAds)
public:
    static void describe(TypeBuilder<TestMyAds>& b);

    // The direct ad control always waits this long, whatever the remote delays say.
    static constexpr float kCallAdDelay = 0.5f;

    // Page hooks.
    void Menupage();
    void lspage();
    void lcpage();
    void lfpage();
    void CallAd();
    void uppage() {}      // the upgrade page requests no ad
    void ingamepage() {}  // no ad is requested during play from this hook

    // Network controls of the ad test panel.
    void CallAd_intilize();
    void load_admob();
    void CallAd_Banner();
    void Close_Banner();
    void iron_intilize();
    void iron_load();
    void CallAd_iron();
    void unityAds_intilize();
    void CallAd_unity();
    void CallAd_reward(RewardAdCall::RewardType_enum R_type);
    void Test_notifiaction();
};

}  // namespace th
