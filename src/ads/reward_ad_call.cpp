// Rewarded-video buttons: each forwards its reward type to the adapters on AdData.mee.
#include "ads/reward_ad_call.h"

#include "ads/ad_data.h"

namespace th {

void RewardAdCall::CallAd_reward() {
    if (AdData* ad = AdData::mee.get()) ad->ShowIronSourceRewardVideo(m_enum);
}

void RewardAdCall::CallAd_reward_admob() {
    if (AdData* ad = AdData::mee.get()) ad->Show_Admob_reward(m_enum);
}

void RewardAdCall::CallAd_reward_unity() {
    if (AdData* ad = AdData::mee.get()) ad->Show_unity_reward(m_enum);
}

}  // namespace th
