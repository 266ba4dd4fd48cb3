// The kit's physics back end: a Bullet dynamics world with the terrain heightfield, optional
// static boxes for scenery, and one Bullet body per engine RigidBody (raycast vehicles on top).
//
// Checklist of what it honours from the engine's RigidBody:
//   - added / removed with the body's activation; the shape comes from the non-trigger
//     colliders on the body's object and on children that have no body of their own;
//   - kinematic: the body stops, stays where it is and follows its object's transform;
//   - teleport: the body takes its object's new transform with zero velocity;
//   - after each step the object's transform and the body's velocity are written back.
// Bullet bodies are made lazily (first step or first use) so colliders added in the same frame
// as the body are part of its shape. Stepping is one fixed sub-step per engine step, with no
// clock or randomness of its own: the same inputs give the same results.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math.h"
#include "engine/physics.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btRaycastVehicle;

namespace th {
class Runtime;
}

namespace th {

class Terrain;

// Geometry and tuning of a raycast vehicle, in the chassis frame (x right, y up, z forward).
struct VehicleSetup {
    struct Wheel {
        Vec3 connection;  // suspension top, relative to the body's origin (its centre of mass)
        bool front = false;
    };
    std::vector<Wheel> wheels;
    float wheelRadius = 0.45f;
    float suspensionRestLength = 0.5f;
    float suspensionStiffness = 30.0f;  // per unit of chassis mass
    float dampingCompression = 4.4f;
    float dampingRelaxation = 2.3f;
    float suspensionTravelCm = 30.0f;     // Bullet's default of 500 cm lets hard landings bottom out
    float maxSuspensionForce = 60000.0f;  // newtons per wheel
    float frictionSlip = 1.2f;            // tyre grip (friction coefficient)
    float rollInfluence = 0.1f;           // below 1 keeps cornering forces from rolling the truck over
};

struct RayHit {
    Vec3 point;
    Vec3 normal;
    float fraction = 1.0f;
};

class BulletWorld final : public PhysicsBackend {
   public:
    // terrain may be null (no ground: tests add static boxes instead).
    explicit BulletWorld(std::shared_ptr<const Terrain> terrain = nullptr);
    ~BulletWorld() override;
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    // The runtime's current back end when it is a BulletWorld, else nullptr.
    static BulletWorld* of(Runtime& runtime);

    void step(float dt) override;
    void bodyAdded(RigidBody& body) override;
    void bodyRemoved(RigidBody& body) override;
    void bodyTeleported(RigidBody& body) override;
    void bodyKinematicChanged(RigidBody& body) override;

    // A fixed box for scenery (ramps, walls, a flat test ground).
    void addStaticBox(Vec3 center, Vec3 halfExtents, Quat rotation = {}, float friction = 0.9f);
    // Closest hit of the segment from..to against the ground, static boxes and bodies.
    std::optional<RayHit> raycast(Vec3 from, Vec3 to) const;
    const Terrain* terrain() const;
    std::int64_t stepCount() const;
    std::size_t bodyCount() const;

    // --- For the kit's own behaviours ---
    // The Bullet body of a rigid body registered here (made now if still pending), else nullptr.
    btRigidBody* bulletBody(RigidBody& body);
    // The raycast vehicle on the body, made from setup on first use; nullptr when the body is
    // not registered here. While the body is kinematic the vehicle is not stepped.
    btRaycastVehicle* vehicle(RigidBody& body, const VehicleSetup& setup);
    btDiscreteDynamicsWorld& dynamics();

   private:
    struct Impl;
    struct Entry;
    struct State;
    Entry* entryOf(RigidBody& body) const;
    void materialize(Entry& entry);
    void applyKinematic(Entry& entry);
    std::unique_ptr<Impl> impl_;
};

}  // namespace th
