// A save point: when the truck reaches it, the next fail becomes a resume offer from here.
#pragma once

#include "engine/describe.h"

namespace th {

class Savepoint_trig : public Behaviour {
    TH_BEHAVIOUR(Savepoint_trig)
   public:
    static void describe(TypeBuilder<Savepoint_trig>& b);

    // The last save point created; nothing reads it.
    static Ref<Savepoint_trig> mee;
    // Position of the marker of the last save point reached, copied when it was reached.
    static Vec3 savenewpos;
    // The marker of the last save point reached; its rotation is read at respawn time.
    static ObjectRef savenewrot;

    // Seconds after being reached before the save point switches itself off.
    static constexpr float kDisableDelay = 1.5f;

    // Where a respawned truck is placed.
    ObjectRef Savepos;

    void Disablesavepoint();
    void Vehicleposition();

    void onCreate() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace th
