// The finish area: unlocks the next level, pays and stores the coins, records the best time and
// shows the level-complete panel.
#pragma once

#include "engine/describe.h"

namespace th {

class ItemManager;

class FinishTrigger : public Behaviour {
    TH_BEHAVIOUR(FinishTrigger)
   public:
    static void describe(TypeBuilder<FinishTrigger>& b);

    // The active finish area; the fail areas read its Entered.
    static Ref<FinishTrigger> instance;

    static constexpr float kCompletePanelDelay = 0.75f;
    // Seconds after the finish until the truck stops responding.
    static constexpr float kStopDelay = 3.0f;

    int AwardedScore = 100;
    // Set once the run has ended, by the finish or by a final fail; keeps a second finish from paying.
    bool Entered = false;
    // Wired, or found before the first frame.
    Ref<ItemManager> manager;

    void CallLevelcomplete();
    Routine Finishing();

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace th
