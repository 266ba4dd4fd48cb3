// Colliders: a box or sphere on a scene object, optionally a trigger volume.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"

namespace th {

class Collider : public Component {
    TH_COMPONENT(Collider)
public:
    enum class Shape { Box, Sphere };

    static Collider& box(SceneObject& object, Vec3 halfExtents, bool trigger = false);
    static Collider& sphere(SceneObject& object, float radius, bool trigger = false);

    Shape shape = Shape::Box;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
    float radius = 0.5f;
    Vec3 center;  // offset in the object's local frame
    bool isTrigger = false;

    Vec3 worldCenter() const;
    // Radius of a sphere around worldCenter() that contains the shape.
    float boundingRadius() const;
    bool overlaps(const Collider& other) const;

    std::uint64_t id() const { return id_; }
    // Taking part in the trigger pass (its object is live and active).
    bool inPass() const { return registered_; }
    // The rigid body that carries this collider (own object or an ancestor), cached per hierarchy change.
    class RigidBody* body() const;
    std::string stateReading() const override;
    void engineActivate() override;
    void engineDeactivate() override;

private:
    std::uint64_t id_ = 0;
    // World centre as of a transform version, so unmoved colliders skip the transform math.
    mutable Vec3 worldCenter_;
    mutable Vec3 worldCenterOf_;
    mutable std::uint32_t worldCenterVersion_ = 0;
    mutable bool worldCenterKnown_ = false;
    bool registered_ = false;
    mutable std::uint64_t bodyEpoch_ = ~std::uint64_t(0);
    mutable class RigidBody* body_ = nullptr;
};

}  // namespace th
