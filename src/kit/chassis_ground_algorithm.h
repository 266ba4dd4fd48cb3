// The collision of a compound body (a truck's chassis) with the ground: Bullet's compound
// algorithm, left out on the steps where it provably changes nothing.
//
// Each step Bullet's compound algorithm hands every child shape of the chassis to its
// convex-concave algorithm, which walks the ground's triangles under the child's box. A chassis
// mostly rides above the ground on its wheels: the walk finds no triangle, no contact is kept,
// and the whole chain (child transforms, four boxes worked out, the tree query, the walk)
// leaves everything as it was. This algorithm first checks exactly that, with the library's
// arithmetic for the boxes and the ground's own answer for the walk
// (TerrainHeightfield::mayTouch), and runs the library's algorithm whenever it cannot show it:
//   - the ground is a TerrainHeightfield, every child has its convex-concave algorithm already
//     (none would be made), the compound is unchanged since they were made, no contact
//     threshold and no child-pair filter is set;
//   - no child's manifold holds a contact (none would be refreshed);
//   - each child's box overlaps the ground's (its algorithm would be kept);
//   - the ground's walk under each child's box, widened by the ground's margin as the
//     convex-concave algorithm widens it, reaches no triangle.
// Otherwise (landings, scrapes, a child with no algorithm yet) the step is the library's.
#pragma once

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

class btCollisionDispatcher;

namespace th {

class ChassisGroundAlgorithm : public btCompoundCollisionAlgorithm {
public:
    using btCompoundCollisionAlgorithm::btCompoundCollisionAlgorithm;

    void processCollision(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap,
                          const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override;

    // Makes the dispatcher use this algorithm for compound shapes against heightfields, in
    // both orders, where it used Bullet's compound algorithm.
    static void registerWith(btCollisionDispatcher& dispatcher);

private:
    // Whether the library's processCollision would leave every contact, manifold and algorithm
    // as it is this step.
    bool changesNothing(const btCollisionObjectWrapper& compoundWrap, const btCollisionObjectWrapper& groundWrap,
                        const btManifoldResult& result) const;
};

}  // namespace th
