// The truck's driving: a Bullet raycast vehicle on the truck's RigidBody, fed by Move().
#pragma once

#include <vector>

#include "engine/describe.h"
#include "engine/media.h"
#include "kit/truck_model.h"

namespace th {

class RigidBody;

class VehicleController : public Behaviour {
    TH_BEHAVIOUR(VehicleController)
   public:
    static void describe(TypeBuilder<VehicleController>& b) {
        b.field("controlEnabled", &VehicleController::controlEnabled)
            .field("enginePower", &VehicleController::enginePower)
            .field("topSpeed", &VehicleController::topSpeed)
            .field("reverseSpeed", &VehicleController::reverseSpeed)
            .field("brakeForce", &VehicleController::brakeForce)
            .field("maxSteerAngle", &VehicleController::maxSteerAngle)
            .field("speedKmh", &VehicleController::speedKmh)
            .field("motorInput", &VehicleController::motorInput)
            .field("steerInput", &VehicleController::steerInput)
            .field("handBrakeInput", &VehicleController::handBrakeInput)
            .field("headlights", &VehicleController::headlights)
            .field("wheels", &VehicleController::wheels)
            .op("Release", &VehicleController::Release);
    }

    // When false the truck gets no drive, brake or steering from Move (it rolls to a stop).
    bool controlEnabled = true;
    float enginePower = 7000.0f;  // N; the upgrade loader sets it at level start
    float topSpeed = 70.0f;       // km/h; the upgrade loader sets it at level start
    float reverseSpeed = 20.0f;   // km/h
    float brakeForce = 9000.0f;   // N
    float maxSteerAngle = 32.0f;  // degrees
    float speedKmh = 0;           // read only: horizontal ground speed at the last physics step
    // The last values handed to Move, consumed at each physics step.
    float motorInput = 0, steerInput = 0, handBrakeInput = 0;
    Ref<Light> headlights;
    // FL, FR, RL, RR visuals, placed from the simulation after every frame's physics while
    // something draws the frames (placeWheels, on demand otherwise).
    std::vector<ObjectRef> wheels;

    // motor -1..1 (negative brakes, then reverses once slow), steer -1..1 (positive right),
    // handBrake 0..1 (above 0.5 holds all four wheels).
    void Move(float motor, float steer, float handBrake);
    void Release() { Move(0, 0, 0); }

    // Body and tuning from a truck model (the truck template calls it).
    void configure(const TruckModel& model);
    const TruckModel& model() const { return spec_; }
    // Speed along the truck's forward axis at the last physics step, negative when reversing.
    float forwardSpeedKmh() const { return forwardKmh_; }
    // Current front-wheel angle in degrees (steering is rate-limited).
    float steeringAngle() const;
    // Wheels touching the ground at the last physics step.
    int wheelsOnGround() const { return wheelsOnGround_; }
    // The simulation's wheels at the last physics step, in the order of `wheels`: spin about
    // the axle and steering in radians, the suspension's length in metres. Read straight from
    // the simulation (no transform is made); returns how many were written, at most `capacity`.
    struct WheelState {
        float spin = 0, steer = 0, suspension = 0;
    };
    int wheelStates(WheelState* out, int capacity);

    // Puts the wheel visuals where the simulation has the wheels now (turning, steering and
    // riding the suspension). The late update calls it when the frames are drawn; headless, a
    // reader of the wheels calls it first.
    void placeWheels();

    void onEnable() override;
    void onFixedUpdate() override;
    void onLateUpdate() override;

   private:
    RigidBody* body();

    TruckModel spec_;
    Ref<RigidBody> body_;  // the truck's body, found once
    VehicleSetup setup_ = spec_.vehicleSetup();
    float steerRadians_ = 0;
    float forwardKmh_ = 0;
    int wheelsOnGround_ = 0;
};

}  // namespace th
