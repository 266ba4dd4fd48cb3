// The reward a rewarded video pays: RewardAdCall::RewardType_enum, defined with the button.
#pragma once

#include "ads/reward_ad_call.h"
