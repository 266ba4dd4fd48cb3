// The reward a rewarded video pays, shared by the reward buttons, the ad adapters and the
// level's reward handling.
#pragma once

#include <string_view>

namespace th {

// Holds the reward type; the rewarded-video button behaviour itself lives beside the ad placements.
struct RewardAdCall {
    // Stored and passed as a 32-bit integer.
    enum RewardType_enum : int { Coins_reward = 0, Health_reward = 1 };

    static constexpr std::string_view name(RewardType_enum type) {
        return type == Health_reward ? "Health_reward" : "Coins_reward";
    }
};

}  // namespace th
