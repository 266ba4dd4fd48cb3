// The ground's Bullet shape: btHeightfieldTerrainShape with a faster walk over the triangles
// under a box, the walk every chassis touching the ground makes at every step.
//
// Bullet's own walk fetches each corner through two out-of-line calls and a switch on the data
// type and up axis per vertex. For the layout the terrain uses (float heights, y up, Bullet's
// default diagonal, no flipped winding) this walk reads the heights directly and hands the
// callback the same triangles, with the same corners to the last bit, the same part and
// triangle numbers and in the same order. Any other layout takes Bullet's walk.
//
// A chassis mostly rides above the ground on its wheels, so most walks find no triangle at the
// height of the box. The lowest and highest sample of each block of cells, worked out when a
// walk first reaches the block (nothing at start-up) and kept, let such a walk end before it
// reads a corner: it reports nothing either way. mayTouch answers the same question without a
// walk, for the collision of a chassis with the ground (kit/chassis_ground_algorithm.h).
//
// Wheel rays are short and close to vertical: nearly all of them start and end over one grid
// cell, where Bullet's ray cast tests just that cell's two triangles. rayTest does that directly
// (with Bullet's triangle test, copied inline, and the same hit report) and leaves every other ray to
// btCollisionWorld::rayTestSingle.
#pragma once

#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

namespace th {

ATTRIBUTE_ALIGNED16(class) TerrainHeightfield : public btHeightfieldTerrainShape {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    // heights must stay unchanged while the shape lives (the block bounds are kept from them).
    TerrainHeightfield(int samplesX, int samplesZ, const float* heights, btScalar minHeight, btScalar maxHeight)
        : btHeightfieldTerrainShape(samplesX, samplesZ, heights, minHeight, maxHeight, 1, false) {}

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;

    // The segment from..to (world) against body, which carries this shape, reported to callback
    // exactly as btCollisionWorld::rayTestSingle would.
    void rayTest(const btCollisionObject& body, const btVector3& from, const btVector3& to,
                 btCollisionWorld::RayResultCallback& callback) const {
        rayTest(body, body.getWorldTransform().inverse(), from, to, callback);
    }
    // The same with the inverse of the body's transform worked out beforehand (a fixed ground
    // keeps it from ray to ray).
    void rayTest(const btCollisionObject& body, const btTransform& toLocal, const btVector3& from,
                 const btVector3& to, btCollisionWorld::RayResultCallback& callback) const;

    // Bullet's own ray walk over the grid (btHeightfieldTerrainShape::performRaycast, which a
    // world ray test takes) reads the chunk bounds of the library's accelerator. Nearly all wheel
    // rays never take it, so the bounds are worked out before the first ray that may, not when
    // the shape is made.
    void prepareLibraryRays() const {
        if (acceleratorBuilt_) return;
        const_cast<TerrainHeightfield*>(this)->buildChunkBounds();  // made non-const; stepped on one thread
        acceleratorBuilt_ = true;
    }

    // Whether the walk for the box aabbMin..aabbMax (shape space) may hand a callback a
    // triangle; false only when it provably hands it none.
    bool mayTouch(const btVector3& aabbMin, const btVector3& aabbMax) const;

    // Bullet's walk, for comparison.
    void bulletProcessAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                   const btVector3& aabbMax) const {
        btHeightfieldTerrainShape::processAllTriangles(callback, aabbMin, aabbMax);
    }

private:
    static constexpr int kBlockCells = 4;  // cells a side of a block of height bounds

    // Float heights, y up, Bullet's default diagonal, no flipped winding: the layout the fast
    // walk and ray test handle.
    bool simpleLayout() const;
    // The cells Bullet's walk visits for a box (shape space); false when there are none.
    bool cellRange(const btVector3& aabbMin, const btVector3& aabbMax, int& startX, int& endX, int& startJ,
                   int& endJ) const;

    // Whether a triangle of the cells from (startX, startJ) to before (endX, endJ) can reach the
    // heights low to high (shape space); false only when none can.
    bool mayReach(int startX, int endX, int startJ, int endJ, btScalar low, btScalar high) const;

    // A corner as getVertex makes it for the simple layout: grid position and height, then the
    // scaling, without the calls.
    void corner(int x, int j, btVector3& out) const {
        const btScalar height = m_heightfieldDataFloat[(j * m_heightStickWidth) + x];
        out.setValue((-m_width / btScalar(2.0)) + btScalar(x), height - m_localOrigin.getY(),
                     (-m_length / btScalar(2.0)) + btScalar(j));
        out *= m_localScaling;
    }

    struct HeightBounds {
        float low, high;  // raw heights; low above high: not worked out yet
    };
    HeightBounds blockBounds(int bx, int bz) const;
    // btHeightfieldTerrainShape::buildAccelerator for the simple layout: the same chunks and the
    // same comparisons in the same order, the heights read in place instead of through a call
    // and a switch per sample (a fifth of the cost).
    void buildChunkBounds();
    // Filled as walks reach the blocks: the shape is stepped on one thread only.
    mutable std::vector<HeightBounds> blocks_;  // row by row, blocksX_ a row
    mutable int blocksX_ = 0;
    mutable bool acceleratorBuilt_ = false;
};

}  // namespace th
