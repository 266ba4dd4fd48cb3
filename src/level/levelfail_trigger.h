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

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace th
