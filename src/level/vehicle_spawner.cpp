// Truck creation at the spawn point and at the last save point.
#include "level/vehicle_spawner.h"

#include "engine/log.h"
#include "engine/prefs_store.h"
#include "level/input_system.h"
#include "level/pause.h"
#include "level/savepoint_trig.h"
#include "progress/keys.h"

namespace th {

Ref<VehicleSpawner> VehicleSpawner::mee;

void VehicleSpawner::describe(TypeBuilder<VehicleSpawner>& b) {
    b.field("vehicles", &VehicleSpawner::vehicles)
        .field("spawnPoint", &VehicleSpawner::spawnPoint)
        .op("Respwanpoint", &VehicleSpawner::Respwanpoint)
        .staticField("mee", &mee)
        .statics([] { mee = {}; });
}

// With three entries, numbers 0 to 2 are accepted, while 3 and -1 give null. An empty entry gives
// null as well, so callers need only one test.
Template VehicleSpawner::storedTruck() const {
    const int truck = prefs().getInt(keys::TruckID.name);
    if (truck < 0 || std::size_t(truck) >= vehicles.size() || !vehicles[std::size_t(truck)]) {
        Log::info("VehicleSpawner: no truck template " + std::to_string(truck));
        return nullptr;
    }
    return vehicles[std::size_t(truck)];
}

// Creates nothing when Playfromsavepoint is set, which leaves the truck to Respwanpoint. Without a
// spawnPoint the spawner's own position and rotation serve.
void VehicleSpawner::onCreate() {
    if (Pause::Playfromsavepoint) return;
    Template truck = storedTruck();
    if (!truck) return;
    const SceneObject* at = spawnPoint.get();
    const Transform& place = at ? at->transform() : transform();
    runtime().instantiate(truck, place.position(), place.rotation());
}

void VehicleSpawner::onStart() { mee = ref<VehicleSpawner>(); }

// Resultmanager::VideoReward calls this through mee for the health reward. The position was copied
// at the save point, so it holds even if the marker is gone; the rotation then falls back to a
// default Quat.
void VehicleSpawner::Respwanpoint() {
    if (Template truck = storedTruck()) {
        const SceneObject* marker = Savepoint_trig::savenewrot.get();
        runtime().instantiate(truck, Savepoint_trig::savenewpos,
                              marker ? marker->transform().rotation() : Quat{});
    }
    // Comes after the truck is created, and runs even when storedTruck gave none.
    if (InputSystem* input = InputSystem::mee.get())
        input->CallStart();
    else
        Log::warning("VehicleSpawner: no InputSystem to restart");
}

}  // namespace th
