// What the raycast vehicles' wheel rays are cast against, without each ray walking the whole
// broadphase tree: the world's fixed bodies (the ground, scenery boxes) are tested directly, and
// so are its moving bodies while there are few; more are found through a grid of their boxes,
// made at the first ray of each step (every ray of a step is cast after the step has moved the
// bodies). The fixed bodies' boxes
// (and the ground's inverse transform) are kept from step to step while the same fixed bodies
// are in the world. Rays at the ground are cast by its shape (TerrainHeightfield::rayTest), which
// gives the same hits with less work. The same bodies are tested as by btCollisionWorld::rayTest,
// with the same per-body test, so the closest hit is the same.
#pragma once

#include <cstdint>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/cell_lists.h"

namespace th {

class TerrainHeightfield;

class WheelRayIndex {
public:
    explicit WheelRayIndex(const btCollisionWorld& world) : world_(world) {}

    // Casts from..to into callback, as btCollisionWorld::rayTest would. step names the physics
    // step the ray belongs to: the grid is made again when it changes.
    void rayTest(std::int64_t step, const btVector3& from, const btVector3& to,
                 btCollisionWorld::RayResultCallback& callback);

    static constexpr btScalar kCellSize = 16;
    // Up to this many moving bodies, a ray tests each of them (their box test is a few compares)
    // instead of asking the grid, which is not made then.
    static constexpr std::size_t kMovingWithoutGrid = 16;

private:
    struct Box {
        const btCollisionObject* object;
        btVector3 min, max;
        const TerrainHeightfield* ground = nullptr;  // the object's shape when it is the ground
        btTransform toLocal = btTransform::getIdentity();  // the ground's world transform inverted
    };

    void rebuild();
    void test(const Box& box, const btVector3& rayMin, const btVector3& rayMax,
              btCollisionWorld::RayResultCallback& callback);

    const btCollisionWorld& world_;
    std::int64_t builtFor_ = -1;
    std::vector<Box> fixed_;
    std::vector<Box> moving_;
    bool movingInGrid_ = false;                                   // cells_ and large_ hold moving_
    CellLists cells_;                                             // moving boxes by cell
    std::vector<std::uint32_t> large_;                            // moving boxes outside the grid
    struct CellSpan {
        int x0, x1, z0, z1;
        bool operator==(const CellSpan&) const = default;
    };
    std::vector<std::uint32_t> candidates_;  // of the cells in candidatesSpan_, when known
    CellSpan candidatesSpan_{};
    bool candidatesKnown_ = false;
    btTransform rayFrom_, rayTo_;
};

}  // namespace th
