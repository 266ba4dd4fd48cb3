// Rigid bodies and the physics back end the kit plugs in. The engine steps the back end at each
// fixed step; the back end moves bodies and writes their transforms back.
#pragma once

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace th {

class RigidBody;

// State the back end keeps per body (its own subclass).
class PhysicsBodyState {
public:
    virtual ~PhysicsBodyState() = default;
};

class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;
    // One fixed step of dt seconds, after the behaviours' physics-step calls.
    virtual void step(float dt) = 0;
    virtual void bodyAdded(RigidBody&) {}
    virtual void bodyRemoved(RigidBody&) {}
    // The body's object was moved by hand (a teleport): take its transform as the new state.
    virtual void bodyTeleported(RigidBody&) {}
    virtual void bodyKinematicChanged(RigidBody&) {}
};

// Without a back end, non-kinematic bodies simply move with their velocity.
class SimpleMotion : public PhysicsBackend {
public:
    void step(float dt) override;
    void bodyAdded(RigidBody& body) override;
    void bodyRemoved(RigidBody& body) override;

private:
    std::vector<RigidBody*> bodies_;
};

class RigidBody : public Component {
    TH_COMPONENT(RigidBody)
public:
    float mass = 1.0f;
    Vec3 velocity;

    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool kinematic);
    // Moves the object and the body together.
    void teleport(Vec3 position);
    void teleport(Vec3 position, Quat rotation);

    // Known to the current back end (its object is live).
    bool inBackend() const { return registered_; }
    PhysicsBodyState* backendState() const { return state_.get(); }
    void setBackendState(std::unique_ptr<PhysicsBodyState> state) { state_ = std::move(state); }
    std::string stateReading() const override;

    void engineActivate() override;
    void engineDeactivate() override;

private:
    bool kinematic_ = false;
    bool registered_ = false;
    PhysicsBackend* backend_ = nullptr;
    std::unique_ptr<PhysicsBodyState> state_;
};

}  // namespace th
