// The wheel rays' index: fixed bodies in a list, moving bodies in a grid of step-fresh boxes.
#include "kit/wheel_ray_index.h"

#include <algorithm>
#include <cmath>

#include "kit/terrain_heightfield.h"

namespace th {
namespace {

constexpr int kLargeCells = 4;  // a box reaching over more cells a side is tested by every ray

int cellOf(btScalar v) { return CellLists::cellOf(v, btScalar(1) / WheelRayIndex::kCellSize); }

bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

}  // namespace

void WheelRayIndex::rebuild() {
    candidatesKnown_ = false;
    moving_.clear();
    large_.clear();
    const btCollisionObjectArray& objects = world_.getCollisionObjectArray();
    // Fixed bodies do not move; their boxes are worked out again only when the set changes.
    std::size_t fixedSeen = 0;
    bool fixedSame = true;
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* object = objects[i];
        if (object->isStaticObject()) {
            fixedSame = fixedSame && fixedSeen < fixed_.size() && fixed_[fixedSeen].object == object;
            ++fixedSeen;
            continue;
        }
        Box box{object, {}, {}};
        object->getCollisionShape()->getAabb(object->getWorldTransform(), box.min, box.max);
        moving_.push_back(box);
    }
    if (!fixedSame || fixedSeen != fixed_.size()) {
        fixed_.clear();
        for (int i = 0; i < objects.size(); ++i) {
            const btCollisionObject* object = objects[i];
            if (!object->isStaticObject()) continue;
            Box box{object, {}, {}};
            object->getCollisionShape()->getAabb(object->getWorldTransform(), box.min, box.max);
            box.ground = dynamic_cast<const TerrainHeightfield*>(object->getCollisionShape());
            if (box.ground) box.toLocal = object->getWorldTransform().inverse();
            fixed_.push_back(box);
        }
    }
    movingInGrid_ = moving_.size() > kMovingWithoutGrid;
    if (!movingInGrid_) return;
    cells_.reset(moving_.size() * 2);
    // From the last box to the first: a cell gives its boxes back in ascending order, which
    // leaves a ray's candidates nearly sorted.
    for (auto index = std::uint32_t(moving_.size()); index-- > 0;) {
        const Box& box = moving_[index];
        const int x0 = cellOf(box.min.x()), x1 = cellOf(box.max.x());
        const int z0 = cellOf(box.min.z()), z1 = cellOf(box.max.z());
        if (!finite(box.min) || !finite(box.max) || x1 - x0 >= kLargeCells || z1 - z0 >= kLargeCells) {
            large_.push_back(index);
            continue;
        }
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) cells_.insert(x, z, index);
    }
    std::reverse(large_.begin(), large_.end());
}

void WheelRayIndex::test(const Box& box, const btVector3& rayMin, const btVector3& rayMax,
                         btCollisionWorld::RayResultCallback& callback) {
    if (callback.m_closestHitFraction == btScalar(0)) return;
    // A box the segment's own box misses cannot be hit (a NaN box is tested, as the tree would).
    if (rayMax.x() < box.min.x() || rayMin.x() > box.max.x() || rayMax.y() < box.min.y() ||
        rayMin.y() > box.max.y() || rayMax.z() < box.min.z() || rayMin.z() > box.max.z())
        return;
    if (!callback.needsCollision(const_cast<btCollisionObject*>(box.object)->getBroadphaseHandle())) return;
    if (box.ground) {
        box.ground->rayTest(*box.object, box.toLocal, rayFrom_.getOrigin(), rayTo_.getOrigin(), callback);
        return;
    }
    btCollisionWorld::rayTestSingle(rayFrom_, rayTo_, const_cast<btCollisionObject*>(box.object),
                                    box.object->getCollisionShape(), box.object->getWorldTransform(), callback);
}

void WheelRayIndex::rayTest(std::int64_t step, const btVector3& from, const btVector3& to,
                            btCollisionWorld::RayResultCallback& callback) {
    // Bodies come and go, and move, only between steps.
    if (step != builtFor_) {
        rebuild();
        builtFor_ = step;
    }
    rayFrom_.setIdentity();
    rayFrom_.setOrigin(from);
    rayTo_.setIdentity();
    rayTo_.setOrigin(to);
    btVector3 rayMin = from, rayMax = from;
    rayMin.setMin(to);
    rayMax.setMax(to);

    if (!movingInGrid_) {
        // Every moving body in order: a box the grid would not have named fails the box test.
        for (const Box& box : moving_) test(box, rayMin, rayMax, callback);
        for (const Box& box : fixed_) test(box, rayMin, rayMax, callback);
        return;
    }
    const int x0 = cellOf(rayMin.x()), x1 = cellOf(rayMax.x());
    const int z0 = cellOf(rayMin.z()), z1 = cellOf(rayMax.z());
    const bool everyBody = !finite(rayMin) || !finite(rayMax) || x1 - x0 >= kLargeCells || z1 - z0 >= kLargeCells;
    const CellSpan span{x0, x1, z0, z1};
    // A truck's four wheel rays nearly always cover the same cells: the candidates of the last
    // ray serve the next one while the cells and the step are the same.
    if (everyBody || !candidatesKnown_ || !(span == candidatesSpan_)) {
        candidates_.clear();
        if (everyBody) {
            // A long or broken ray: every moving body.
            for (std::uint32_t i = 0; i < moving_.size(); ++i) candidates_.push_back(i);
        } else {
            for (int x = x0; x <= x1; ++x)
                for (int z = z0; z <= z1; ++z) cells_.forEach(x, z, [&](std::uint32_t i) { candidates_.push_back(i); });
            candidates_.insert(candidates_.end(), large_.begin(), large_.end());
            std::sort(candidates_.begin(), candidates_.end());
            candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
        }
        candidatesKnown_ = !everyBody;
        candidatesSpan_ = span;
    }
    for (const std::uint32_t i : candidates_) test(moving_[i], rayMin, rayMax, callback);
    for (const Box& box : fixed_) test(box, rayMin, rayMax, callback);
}

}  // namespace th
