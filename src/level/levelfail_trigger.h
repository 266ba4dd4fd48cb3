// A fail area: ends the run, or after a save point destroys the truck and opens the resume offer.
#pragma once

#include "engine/describe.h"

namespace th {

class ItemManager;

class LevelfailTrigger : public Behaviour {
    TH_BEHAVIOUR(LevelfailTrigger)
   public:
    static void describe(TypeBuilder<LevelfailTrigger>& b) { b.field("manager", &LevelfailTrigger::manager); }

    // Always looked up in the scene before the first frame.
    Ref<ItemManager> manager;

    // The truck has entered this fail area (or, through the world's edge, any fail area): a final
    // fail or a resume offer. Does nothing once the run has ended.
    void failRun();

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace th
