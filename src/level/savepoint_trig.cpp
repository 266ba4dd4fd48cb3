// Save point entry and the respawn place it records.
#include "level/savepoint_trig.h"

#include "engine/collider.h"
#include "engine/log.h"
#include "level/pause.h"

namespace th {

// The respawn place is static, so it belongs to no single save point, and VehicleSpawner reads it
// without finding one.
Ref<Savepoint_trig> Savepoint_trig::mee;
Vec3 Savepoint_trig::savenewpos;
ObjectRef Savepoint_trig::savenewrot;

void Savepoint_trig::describe(TypeBuilder<Savepoint_trig>& b) {
    b.field("Savepos", &Savepoint_trig::Savepos)
        .op("Disablesavepoint", &Savepoint_trig::Disablesavepoint)
        .op("Vehicleposition", &Savepoint_trig::Vehicleposition)
        .staticField("mee", &mee)
        .staticField("savenewpos", &savenewpos)
        .staticField("savenewrot", &savenewrot)
        .statics([] {
            // Position and marker are cleared together, so no half of an old respawn place stays
            // behind.
            mee = {};
            savenewpos = {};
            savenewrot = {};
        });
}

void Savepoint_trig::onCreate() { mee = ref<Savepoint_trig>(); }

// Reacts only to an object tagged Player. The place is recorded at once, while switching off waits
// for kDisableDelay.
void Savepoint_trig::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("Player")) return;
    Pause::Playfromsavepoint = true;
    Vehicleposition();
    invoke("Disablesavepoint", kDisableDelay);
}

// Writes the static pair that VehicleSpawner::Respwanpoint reads, so the save point reached last
// replaces an earlier one.
void Savepoint_trig::Vehicleposition() {
    SceneObject* marker = Savepos.get();
    if (!marker) {
        // An unwired marker would leave the respawn place undefined; the save point itself serves.
        Log::warning("Savepoint_trig: " + object().name() + " has no Savepos; using its own place");
        marker = &object();
    }
    savenewrot = marker->ref();
    savenewpos = marker->transform().position();
}

// Deactivated, not destroyed: without a Savepos this very object is the marker whose rotation a
// respawn reads.
void Savepoint_trig::Disablesavepoint() { object().setActive(false); }

}  // namespace th
