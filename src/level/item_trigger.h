// A trigger that collects pick-ups tagged "Item" and refuels a truck tagged "Player".
#pragma once

#include "engine/describe.h"

namespace th {

class ItemManager;

class ItemTrigger : public Behaviour {
    TH_BEHAVIOUR(ItemTrigger)
   public:
    static void describe(TypeBuilder<ItemTrigger>& b) { b.field("manager", &ItemTrigger::manager); }

    // Fuel after a refuel; one above a full tank.
    static constexpr int kRefuel = 101;

    // Wired, or found in the scene before the first frame.
    Ref<ItemManager> manager;

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace th
