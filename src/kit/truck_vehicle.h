// The trucks' raycast vehicle: btRaycastVehicle with its per-step update done with less
// overhead and the same arithmetic.
//
// The library's update works out each wheel's mounting twice a step (once for the wheel's
// transform, again before its ray, from the same chassis transform), fetches the fixed ground
// body through a call that resets it for every wheel, and reads the rest length through an
// out-of-line call three times a wheel. This update does each once and otherwise performs the
// same floating-point operations in the same order, so a truck moves exactly as it did with
// the library's update. The suspension, friction and wheel-transform steps are the library's.
// Not kept: the library's own speed figure (getCurrentSpeedKmHour), which nothing here reads
// (VehicleController works out its speeds from the chassis).
#pragma once

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

namespace th {

class TruckVehicle : public btRaycastVehicle {
public:
    TruckVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, btVehicleRaycaster* raycaster)
        : btRaycastVehicle(tuning, chassis, raycaster), raycaster_(raycaster) {}

    void updateVehicle(btScalar step) override;

private:
    // btRaycastVehicle::rayCast for a wheel whose mounting this step is already worked out.
    void castWheel(btWheelInfo& wheel, btRigidBody& ground);

    btVehicleRaycaster* raycaster_;
};

}  // namespace th
