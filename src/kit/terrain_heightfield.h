// The ground's Bullet shape: btHeightfieldTerrainShape with a faster walk over the triangles
// under a box, the walk every chassis touching the ground makes at every step.
//
// Bullet's own walk fetches each corner through two out-of-line calls and a switch on the data
// type and up axis per vertex. For the layout the terrain uses (float heights, y up, Bullet's
// default diagonal, no flipped winding) this walk reads the heights directly and hands the
// callback the same triangles, with the same corners to the last bit, the same part and
// triangle numbers and in the same order. Any other layout takes Bullet's walk.
#pragma once

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

namespace th {

ATTRIBUTE_ALIGNED16(class) TerrainHeightfield : public btHeightfieldTerrainShape {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    TerrainHeightfield(int samplesX, int samplesZ, const float* heights, btScalar minHeight, btScalar maxHeight)
        : btHeightfieldTerrainShape(samplesX, samplesZ, heights, minHeight, maxHeight, 1, false) {}

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;

    // Bullet's walk, for comparison.
    void bulletProcessAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                   const btVector3& aabbMax) const {
        btHeightfieldTerrainShape::processAllTriangles(callback, aabbMin, aabbMax);
    }
};

}  // namespace th
