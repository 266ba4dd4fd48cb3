// Pick-up collection and refuelling on trigger entry.
#include "level/item_trigger.h"

#include "engine/collider.h"
#include "engine/runtime.h"
#include "level/item.h"
#include "level/item_manager.h"

namespace th {

// Handles whatever enters the trigger by its tag, passing coins and fuel to the level manager that
// onStart looks up unless one is already wired.
void ItemTrigger::onStart() {
    if (manager) return;
    if (ItemManager* found = runtime().findObjectOfType<ItemManager>()) manager = found->ref<ItemManager>();
}

void ItemTrigger::onTriggerEnter(Collider& other) {
    SceneObject& entering = other.object();
    ItemManager* m = manager.get();
    if (entering.compareTag("Item")) {
        Item* item = entering.get<Item>();
        if (item && !item->taken) {
            // Set before the coins are added, so a second entry pays nothing until ReScore clears
            // it. Without a manager the item is still taken.
            item->taken = true;
            if (m) m->AddScore(item->score);
            if (AudioSource* sound = pickupSound.get()) sound->play();
            item->startRoutine("ReScore");
        }
    }
    if (entering.compareTag("Player") && m) {
        m->TotalFuel = kRefuel;
        if (AudioSource* alarm = m->Alarm.get()) alarm->play();
    }
}

}  // namespace th
