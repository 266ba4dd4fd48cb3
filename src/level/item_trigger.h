// A trigger that collects pick-ups tagged "Item" and refuels a truck tagged "Player".
#pragma once

#include "engine/describe.h"
#include "engine/media.h"

namespace th {

class ItemManager;

class ItemTrigger : public Behaviour {
    TH_BEHAVIOUR(ItemTrigger)
   public:
    static void describe(TypeBuilder<ItemTrigger>& b) {
        b.field("manager", &ItemTrigger::manager).field("pickupSound", &ItemTrigger::pickupSound);
    }

    // Fuel after a refuel; one above a full tank.
    static constexpr int kRefuel = 101;

    // Wired, or found in the scene before the first frame.
    Ref<ItemManager> manager;
    // Played when a pick-up is taken; may be left empty (silent).
    Ref<AudioSource> pickupSound;

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace th
