// A rewarded-video button: asks the ad layer for a video that pays the reward it carries. The
// reward type it defines is shared by the ad adapters and the level's reward handling.
#pragma once

#include <string>

#include "engine/describe.h"

namespace th {

class RewardAdCall : public Behaviour {
    TH_BEHAVIOUR(RewardAdCall)
public:
    // Stored and passed as a 32-bit integer.
    enum RewardType_enum : int { Coins_reward = 0, Health_reward = 1 };

    // The member's name; a value without a member (a stored or passed integer) reads as its
    // number, so a toast never names a reward that is not paid.
    static std::string name(RewardType_enum type) {
        switch (type) {
            case Coins_reward: return "Coins_reward";
            case Health_reward: return "Health_reward";
        }
        return std::to_string(int(type));
    }

    static void describe(TypeBuilder<RewardAdCall>& b) {
        b.field("m_enum", &RewardAdCall::m_enum)
            .op("CallAd_reward", &RewardAdCall::CallAd_reward)
            .op("CallAd_reward_admob", &RewardAdCall::CallAd_reward_admob)
            .op("CallAd_reward_unity", &RewardAdCall::CallAd_reward_unity);
    }

    // The reward this button asks for (scene setting).
    RewardType_enum m_enum = Coins_reward;

    // The chain from ironsrcads, from googleads, or unityads alone.
    void CallAd_reward();
    void CallAd_reward_admob();
    void CallAd_reward_unity();
};

}  // namespace th
