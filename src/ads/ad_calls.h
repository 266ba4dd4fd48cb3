// Calls into the ad layer through its registered instance. While the ad policy is absent the
// calls do nothing, as every call through an empty registered instance does.
#pragma once

#include <string>

#include "ads/ad_data.h"

namespace th::ads {

inline void loadads() {
    if (AdData* ad = AdData::mee.get()) ad->loadads();
}

inline void showAd(float delay, const std::string& page) {
    if (AdData* ad = AdData::mee.get()) ad->Show_Ad(delay, page);
}

inline void showRewardVideo(RewardAdCall::RewardType_enum type) {
    if (AdData* ad = AdData::mee.get()) ad->ShowIronSourceRewardVideo(type);
}

}  // namespace th::ads
