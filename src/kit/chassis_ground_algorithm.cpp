// A chassis against the ground: the check that Bullet's compound algorithm would change
// nothing, else the algorithm itself.
#include "kit/chassis_ground_algorithm.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <LinearMath/btAabbUtil2.h>

#include <typeinfo>

#include "kit/terrain_heightfield.h"

namespace th {
namespace {

// The pool the dispatcher makes algorithms in is sized for Bullet's own: this one adds nothing.
static_assert(sizeof(ChassisGroundAlgorithm) == sizeof(btCompoundCollisionAlgorithm));

// Bullet looks up a create function by the ordered pair of shape types, so each order has its own
// instance; swapped tells the algorithm that the compound is the second wrapper.
template <bool swapped>
struct CreateChassisGround : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0Wrap,
                                                   const btCollisionObjectWrapper* body1Wrap) override {
        // The memory belongs to the dispatcher, so the algorithm is built in place and given back
        // through the dispatcher, not with delete.
        void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(ChassisGroundAlgorithm));
        return new (mem) ChassisGroundAlgorithm(ci, body0Wrap, body1Wrap, swapped);
    }
};

// Stateless, and so shared by every dispatcher for as long as the process runs.
CreateChassisGround<false> createChassisGround;
CreateChassisGround<true> createGroundChassis;

}  // namespace

// The dispatcher keeps these pointers, not copies, and consults them when a pair first needs an
// algorithm. A pair that already has one keeps it, so register before the first step.
void ChassisGroundAlgorithm::registerWith(btCollisionDispatcher& dispatcher) {
    dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, TERRAIN_SHAPE_PROXYTYPE, &createChassisGround);
    dispatcher.registerCollisionCreateFunc(TERRAIN_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &createGroundChassis);
}

void ChassisGroundAlgorithm::processCollision(const btCollisionObjectWrapper* body0Wrap,
                                              const btCollisionObjectWrapper* body1Wrap,
                                              const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) {
    const btCollisionObjectWrapper* compoundWrap = m_isSwapped ? body1Wrap : body0Wrap;
    const btCollisionObjectWrapper* groundWrap = m_isSwapped ? body0Wrap : body1Wrap;
    if (changesNothing(*compoundWrap, *groundWrap, *resultOut)) return;
    // The wrappers go on in their original order, because the base class does its own swap from
    // m_isSwapped.
    btCompoundCollisionAlgorithm::processCollision(body0Wrap, body1Wrap, dispatchInfo, resultOut);
}

// False is the cautious answer: it costs only the time of the library's run. True skips that run,
// so it needs proof for every child. The cheap checks on type and state come before the box
// arithmetic.
bool ChassisGroundAlgorithm::changesNothing(const btCollisionObjectWrapper& compoundWrap,
                                            const btCollisionObjectWrapper& groundWrap,
                                            const btManifoldResult& result) const {
    const btCollisionShape& groundShape = *groundWrap.getCollisionShape();
    // An exact type match, since other heightfield shapes share the proxy type but have no
    // mayTouch; it also makes the cast below valid.
    if (typeid(groundShape) != typeid(TerrainHeightfield)) return false;
    const auto& ground = static_cast<const TerrainHeightfield&>(groundShape);
    const auto& compound = static_cast<const btCompoundShape&>(*compoundWrap.getCollisionShape());
    const int children = m_childCollisionAlgorithms.size();
    // A differing revision means the compound was edited after its child algorithms were made, and
    // the library would rebuild them.
    if (gCompoundChildShapePairCallback || result.m_closestPointDistanceThreshold != btScalar(0) ||
        compound.getUpdateRevision() != m_compoundShapeRevision || children != compound.getNumChildShapes() ||
        children == 0)
        return false;

    // The figures below are the library's, in its order: ProcessChildShape's boxes and the
    // convex-concave algorithm's box in the ground's frame (setTimeStepAndCounters).
    btVector3 groundMin, groundMax;
    ground.getAabb(groundWrap.getWorldTransform(), groundMin, groundMax);
    const btTransform toGround = groundWrap.getWorldTransform().inverse();
    // The threshold is zero by this point, so this equals the ground's margin; the sum keeps the
    // form of the library's formula.
    const btScalar extraMargin = ground.getMargin() + result.m_closestPointDistanceThreshold;
    const btVector3 extra(extraMargin, extraMargin, extraMargin);
    for (int i = 0; i < children; i++) {
        btCollisionAlgorithm* child = m_childCollisionAlgorithms[i];
        // The null test must come first, as typeid on a dereferenced null pointer throws.
        if (!child || typeid(*child) != typeid(btConvexConcaveCollisionAlgorithm)) return false;
        // A convex-concave algorithm keeps one manifold: a list on the stack holds it.
        btPersistentManifold* held[4];
        btManifoldArray manifolds;
        // Size 0 and capacity 4: the array appends into held without touching the heap, and does
        // not try to free the stack buffer.
        manifolds.initializeFromBuffer(held, 0, 4);
        child->getAllContactManifolds(manifolds);
        for (int m = 0; m < manifolds.size(); m++)
            if (manifolds[m]->getNumContacts()) return false;

        const btCollisionShape& childShape = *compound.getChildShape(i);
        if (!childShape.isConvex()) return false;
        // The child's offset applies first, then the compound's pose: an unrotated chassis at
        // height 2 with a child offset of 0.5 puts the child at 2.5.
        const btTransform childWorld = compoundWrap.getWorldTransform() * compound.getChildTransform(i);
        btVector3 childMin, childMax;
        childShape.getAabb(childWorld, childMin, childMax);
        // Boxes that are apart rule out contact, yet still return false: the library would then
        // destroy the child's algorithm, which is a change.
        if (!TestAabbAgainstAabb2(childMin, childMax, groundMin, groundMax)) return false;

        // The box is worked out afresh from the shape in the ground's frame. Turning the world box
        // instead would give a looser one that differs from the library's. With a margin of 0.04,
        // a side from 1.00 to 1.50 is widened to 0.96 to 1.54.
        const btTransform inGround = toGround * childWorld;
        btVector3 boxMin, boxMax;
        childShape.getAabb(inGround, boxMin, boxMax);
        boxMax += extra;
        boxMin -= extra;
        if (ground.mayTouch(boxMin, boxMax)) return false;
    }
    // Reached only when all children passed; a single doubtful child hands the whole compound to
    // the library.
    return true;
}

}  // namespace th
