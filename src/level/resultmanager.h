// Pays the reward of a rewarded video watched to the end: a resume at the save point or coins.
#pragma once

#include "ads/reward_type.h"
#include "engine/describe.h"

namespace th {

class Resultmanager : public Behaviour {
    TH_BEHAVIOUR(Resultmanager)
   public:
    static void describe(TypeBuilder<Resultmanager>& b) {
        b.op("VideoReward", &Resultmanager::VideoReward).staticField("mee", &mee).statics([] { mee = {}; });
    }

    static Ref<Resultmanager> mee;

    static constexpr int kCoinReward = 250;

    void VideoReward(RewardAdCall::RewardType_enum type);

    void onStart() override { mee = ref<Resultmanager>(); }
};

}  // namespace th
