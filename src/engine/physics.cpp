// Rigid bodies joining and leaving the physics back end, and the default motion.
#include "engine/physics.h"

#include <algorithm>

#include "engine/describe.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"

namespace th {

void SimpleMotion::step(float dt) {
    for (RigidBody* body : bodies_) {
        if (body->isKinematic()) continue;
        Transform& t = body->object().transform();
        t.setPosition(t.position() + body->velocity * dt);
    }
}

void SimpleMotion::bodyAdded(RigidBody& body) { bodies_.push_back(&body); }

void SimpleMotion::bodyRemoved(RigidBody& body) { std::erase(bodies_, &body); }

void RigidBody::setKinematic(bool kinematic) {
    if (kinematic == kinematic_) return;
    kinematic_ = kinematic;
    if (registered_ && backend_) backend_->bodyKinematicChanged(*this);
}

void RigidBody::teleport(Vec3 position) { teleport(position, object().transform().rotation()); }

void RigidBody::teleport(Vec3 position, Quat rotation) {
    object().transform().setPositionAndRotation(position, rotation);
    velocity = {};
    if (registered_ && backend_) backend_->bodyTeleported(*this);
}

std::string RigidBody::stateReading() const { return std::string("kinematic ") + (kinematic_ ? "true" : "false"); }

void RigidBody::engineActivate() {
    if (registered_) return;
    backend_ = &object().runtime().physics();
    backend_->bodyAdded(*this);
    registered_ = true;
}

void RigidBody::engineDeactivate() {
    if (!registered_) return;
    // The back end may have been replaced by a scene load; only the one that knows the body is told.
    if (backend_ == &object().runtime().physics()) backend_->bodyRemoved(*this);
    registered_ = false;
    backend_ = nullptr;
}

}  // namespace th
