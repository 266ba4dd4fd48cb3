// Engine force, brakes and steering of the raycast vehicle at each physics step.
#include "kit/vehicle_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "kit/bullet_convert.h"
#include "kit/scene_rules.h"

namespace th {

using namespace kit;
namespace {

constexpr float kDirectionChangeKmh =
    3.0f;                           // below this a reversed motor changes direction instead of braking
constexpr float kSteerRate = 2.5f;  // rad/s the front wheels turn at
constexpr float kRollingResistance = 0.015f;  // share of the weight that slows a coasting truck

float finiteOr0(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

// 1 well below the limit, falling to 0 over the last 15 % of it.
float limiter(float speed, float limit) {
    if (limit <= 0) return 0;
    return std::clamp((limit - speed) / (0.15f * limit), 0.0f, 1.0f);
}

}  // namespace

void VehicleController::configure(const TruckModel& model) {
    spec_ = model;
    setup_ = model.vehicleSetup();
    enginePower = model.enginePower;
    topSpeed = model.topSpeed;
    reverseSpeed = model.reverseSpeed;
    brakeForce = model.brakeForce;
    maxSteerAngle = model.maxSteerAngle;
}

void VehicleController::Move(float motor, float steer, float handBrake) {
    motorInput = finiteOr0(motor, -1, 1);
    steerInput = finiteOr0(steer, -1, 1);
    handBrakeInput = finiteOr0(handBrake, 0, 1);
}

float VehicleController::steeringAngle() const { return steerRadians_ * 180.0f / kPi; }

void VehicleController::onEnable() {
    if (!headlights)
        if (Light* light = object().getInChildren<Light>(true)) headlights = light->ref<Light>();
    if (Light* light = headlights.get())
        light->enabled = prefs().getInt("NightMode") == 3 && !isShowroomScene(runtime().sceneName());
}

RigidBody* VehicleController::body() {
    if (body_.empty())
        if (auto* found = object().get<RigidBody>()) body_ = found->ref<RigidBody>();
    return body_.get();
}

void VehicleController::onFixedUpdate() {
    RigidBody* rb = body();
    BulletWorld* world = BulletWorld::of(runtime());
    if (!rb || !world) return;
    btRaycastVehicle* vehicle = world->vehicle(*rb, setup_);
    if (!vehicle) return;
    const int n = vehicle->getNumWheels();
    btRigidBody& body = *vehicle->getRigidBody();
    // Ground speed in the horizontal plane: at rest Bullet leaves the suspension's answer to
    // the next step's gravity (g x dt upwards) in the velocity, which is not motion.
    const btVector3 velocity = body.getLinearVelocity();
    const btVector3 flatVelocity(velocity.x(), 0, velocity.z());
    btVector3 heading = body.getWorldTransform().getBasis().getColumn(2);
    heading.setY(0);
    if (heading.length2() > 1e-6f) heading.normalize();
    forwardKmh_ = float(flatVelocity.dot(heading)) * 3.6f;
    speedKmh = float(flatVelocity.length()) * 3.6f;
    wheelsOnGround_ = 0;
    for (int i = 0; i < n; ++i)
        wheelsOnGround_ += vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact ? 1 : 0;
    if (rb->isKinematic()) {
        forwardKmh_ = speedKmh = 0;
        return;
    }

    const float dt = deltaTime();
    const float motor = controlEnabled ? motorInput : 0.0f;
    const float steer = controlEnabled ? steerInput : 0.0f;
    const bool handBrake = controlEnabled && handBrakeInput > 0.5f;

    // Less lock at speed keeps fast trucks from spinning out.
    const float speedShare = topSpeed > 0 ? std::clamp(std::fabs(forwardKmh_) / topSpeed, 0.0f, 1.0f) : 0.0f;
    const float target = steer * maxSteerAngle * (kPi / 180.0f) * (1.0f - 0.5f * speedShare);
    const float stepMax = kSteerRate * dt;
    steerRadians_ += std::clamp(target - steerRadians_, -stepMax, stepMax);

    float drive = 0, brake = 0;
    if (handBrake) {
        brake = brakeForce * 1.5f;
    } else if (motor > 0.01f) {
        if (forwardKmh_ < -kDirectionChangeKmh)
            brake = brakeForce * motor;
        else
            drive = enginePower * motor * limiter(forwardKmh_, topSpeed);
    } else if (motor < -0.01f) {
        if (forwardKmh_ > kDirectionChangeKmh)
            brake = brakeForce * -motor;
        else
            drive = enginePower * motor * limiter(-forwardKmh_, reverseSpeed);
    } else {
        brake = body.getMass() * 9.81f * kRollingResistance;
    }
    // Downhill the engine alone cannot hold the limit: brake the excess.
    const float limit = forwardKmh_ >= 0 ? topSpeed : reverseSpeed;
    if (std::fabs(forwardKmh_) > limit * 1.05f) brake = std::max(brake, brakeForce * 0.5f);

    for (int i = 0; i < n; ++i) {
        // What the library's setSteeringValue, applyEngineForce and setBrake store
        // (btRaycastVehicle.cpp), written through the wheel at hand instead of three calls that
        // each look it up again.
        btWheelInfo& wheel = vehicle->getWheelInfo(i);
        wheel.m_steering = wheel.m_bIsFrontWheel ? steerRadians_ : 0.0f;
        // Bullet ignores the brake on a wheel with engine force; brakes are impulses per step.
        wheel.m_engineForce = drive / float(n);
        wheel.m_brake = brake / float(n) * dt;
    }
}

void VehicleController::onLateUpdate() {
    // Headless nothing draws them: about a tenth of a many-truck frame saved.
    if (runtime().drawsFrames()) placeWheels();
}

void VehicleController::placeWheels() {
    if (wheels.empty()) return;
    RigidBody* rb = body();
    BulletWorld* world = BulletWorld::of(runtime());
    if (!rb || !world) return;
    btRaycastVehicle* vehicle = world->vehicle(*rb, setup_);
    if (!vehicle) return;
    const int n = std::min(vehicle->getNumWheels(), int(wheels.size()));
    for (int i = 0; i < n; ++i) {
        SceneObject* wheel = wheels[std::size_t(i)].get();
        if (!wheel) continue;
        // updateWheelTransform clears the contact flag that the next step's wheel count reads.
        btWheelInfo& info = vehicle->getWheelInfo(i);
        const bool contact = info.m_raycastInfo.m_isInContact;
        vehicle->updateWheelTransform(i, false);
        info.m_raycastInfo.m_isInContact = contact;
        const btTransform& at = vehicle->getWheelTransformWS(i);
        wheel->transform().setPositionAndRotation(fromBt(at.getOrigin()), fromBt(at.getRotation()));
    }
}

int VehicleController::wheelStates(WheelState* out, int capacity) {
    RigidBody* rb = body();
    BulletWorld* world = BulletWorld::of(runtime());
    if (!rb || !world) return 0;
    btRaycastVehicle* vehicle = world->vehicle(*rb, setup_);
    if (!vehicle) return 0;
    const int n = std::min(vehicle->getNumWheels(), capacity);
    for (int i = 0; i < n; ++i) {
        const btWheelInfo& info = vehicle->getWheelInfo(i);
        out[i] = {float(info.m_rotation), float(info.m_steering), float(info.m_raycastInfo.m_suspensionLength)};
    }
    return n;
}

}  // namespace th
