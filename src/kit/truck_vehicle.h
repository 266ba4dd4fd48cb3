// The trucks' raycast vehicle: btRaycastVehicle with its per-step update done with less
// overhead and the same arithmetic.
//
// The library's update works out each wheel's mounting twice a step (once for the wheel's
// transform, again before its ray, from the same chassis transform), fetches the fixed ground
// body through a call that resets it for every wheel, and reads the rest length through an
// out-of-line call three times a wheel. This update does each once and otherwise performs the
// same floating-point operations in the same order, so a truck moves exactly as it did with
// the library's update. The suspension and friction steps are the library's arithmetic inline
// (truck_grip.cpp); the wheel-transform step is the library's.
// Not kept: the library's own speed figure (getCurrentSpeedKmHour), which nothing here reads
// (VehicleController works out its speeds from the chassis), and the wheels' whole world
// transforms: a step works out of each only the axle, the one column of its basis the
// friction step reads; updateWheelTransform(i) makes the whole transform of wheel i when
// something draws it (VehicleController::placeWheels).
#pragma once

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

namespace th {

class TruckVehicle : public btRaycastVehicle {
public:
    TruckVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, btVehicleRaycaster* raycaster)
        : btRaycastVehicle(tuning, chassis, raycaster), raycaster_(raycaster) {}

    void updateVehicle(btScalar step) override;
    // btRaycastVehicle::updateFriction, the same arithmetic without the library's per-step
    // arrays, for wheels on still ground (the library's own for a wheel on a moving body or a
    // vehicle of more than kMaxGripWheels wheels).
    void updateFriction(btScalar timeStep) override;

    // The friction step keeps its per-wheel figures on the stack for up to this many wheels.
    static constexpr int kMaxGripWheels = 8;

private:
    // The wheel's mounting this step, and the right-axis column of its world basis (its axle,
    // as btRaycastVehicle::updateWheelTransform would leave it).
    void placeAxle(btWheelInfo& wheel);
    // btRaycastVehicle::rayCast for a wheel whose mounting this step is already worked out.
    void castWheel(btWheelInfo& wheel, btRigidBody& ground);
    // btRaycastVehicle::updateSuspension and the suspension impulses updateVehicle applies.
    void applySuspension(btScalar step);
    // Whether every ground a wheel touches is a body that neither moves nor can be moved.
    bool standsOnStillGround() const;

    btVehicleRaycaster* raycaster_;
};

}  // namespace th
