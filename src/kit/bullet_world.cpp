// Bullet world: heightfield ground, static boxes, engine bodies and raycast vehicles.
#include "kit/bullet_world.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <typeinfo>

#include "engine/collider.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "kit/bullet_convert.h"
#include "kit/chassis_ground_algorithm.h"
#include "kit/terrain.h"
#include "kit/terrain_heightfield.h"
#include "kit/truck_vehicle.h"
#include "kit/wheel_ray_index.h"

namespace th {

using namespace kit;
namespace {

// Wheel rays that skip their own chassis and bodies without contact response (trigger carriers),
// cast through the world's wheel-ray index (kit/wheel_ray_index.h).
class ChassisRaycaster : public btVehicleRaycaster {
   public:
    // Keeps references, so the index, the step counter and the chassis must outlive the raycaster.
    ChassisRaycaster(WheelRayIndex& index, const std::int64_t& steps, const btRigidBody& chassis)
        : index_(index), steps_(steps), chassis_(chassis) {}

    // Returns the body under the wheel and fills result, or returns null and leaves result
    // untouched when the ray finds nothing usable.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Callback : btCollisionWorld::ClosestRayResultCallback {
            Callback(const btVector3& a, const btVector3& b, const btCollisionObject* self)
                : ClosestRayResultCallback(a, b), self_(self) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                // Rejected before the exact ray test, so a skipped body cannot become the closest
                // hit and hide the ground behind it.
                if (object == self_ || !object->hasContactResponse()) return false;
                return ClosestRayResultCallback::needsCollision(proxy);
            }
            const btCollisionObject* self_;
        } callback(from, to, &chassis_);
        index_.rayTest(steps_, from, to, callback);
        if (!callback.hasHit()) return nullptr;
        const btRigidBody* body = btRigidBody::upcast(callback.m_collisionObject);
        // A hit on a collision object that is not a rigid body counts as no hit, since the vehicle
        // works with the returned pointer as a btRigidBody.
        if (!body) return nullptr;
        result.m_hitPointInWorld = callback.m_hitPointWorld;
        result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
        // The fraction runs from 0 at from to 1 at to: 0.25 on a 2 m ray is a hit 0.5 m from its
        // start.
        result.m_distFraction = callback.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }

   private:
    WheelRayIndex& index_;
    const std::int64_t& steps_;  // the world's finished steps: names the step a ray belongs to
    const btRigidBody& chassis_;
};

}  // namespace

// Everything Bullet needs for one RigidBody. bodyAdded makes it with the owner alone, and
// materialize and vehicle fill in the rest later. Members are destroyed in reverse order, so the
// vehicle goes before the raycaster and body it points to, and the body before its shapes.
struct BulletWorld::Entry {
    RigidBody* owner = nullptr;  // valid while registered: bodyRemoved drops the entry
    std::unique_ptr<btCompoundShape> shape;
    // Owns the child shapes, because the compound keeps plain pointers to them.
    std::vector<std::unique_ptr<btCollisionShape>> parts;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<ChassisRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    bool vehicleStepping = false;  // the vehicle is an action of the world
    // Mass and inertia are kept here because a kinematic body has both set to zero in Bullet;
    // applyKinematic restores them from these.
    float mass = 1.0f;
    btVector3 inertia{0, 0, 0};
};

// Lets a RigidBody find its entry without a search; cleared when the world goes away.
struct BulletWorld::State final : PhysicsBodyState {
    State(const BulletWorld* w, Entry* e) : world(w), entry(e) {}
    const BulletWorld* world;
    // Stays valid while the entries vector grows, since the vector holds pointers and the entries
    // themselves do not move.
    Entry* entry;
};

// Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms, allocated
// and touched when a world is made, far more than a level's trucks use. A pool that is full
// takes more from the heap, so a smaller one changes nothing but the start-up cost.
namespace {
btDefaultCollisionConstructionInfo collisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}
}  // namespace

// Declaration order matters: the world is built from the four members before it, and the height
// data is declared before the shapes that read it, so it is freed after them.
struct BulletWorld::Impl {
    btDefaultCollisionConfiguration config{collisionPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    WheelRayIndex wheelRays{world};
    std::shared_ptr<const Terrain> terrain;  // owns the height data the heightfield reads
    const TerrainHeightfield* ground = nullptr;  // its shape, among staticShapes
    std::vector<std::unique_ptr<btCollisionShape>> staticShapes;
    std::vector<std::unique_ptr<btRigidBody>> staticBodies;
    std::vector<std::unique_ptr<Entry>> entries;  // in registration order, for a repeatable step
    std::int64_t steps = 0;

    void addStatic(std::unique_ptr<btCollisionShape> shape, const btTransform& at, float friction) {
        // Mass 0 makes the body static for Bullet. With no motion state, its pose comes from the
        // start transform.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape.get());
        info.m_startWorldTransform = at;
        info.m_friction = friction;
        auto body = std::make_unique<btRigidBody>(info);
        world.addRigidBody(body.get());
        // Moving the pointer does not move the shape, so the body's pointer to it stays good.
        staticShapes.push_back(std::move(shape));
        staticBodies.push_back(std::move(body));
    }
};

BulletWorld::BulletWorld(std::shared_ptr<const Terrain> terrain) : impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(btVector3(0, -9.81f, 0));
    // Bounds of sleeping and static bodies are not recomputed each step, which is why
    // bodyTeleported refreshes them itself.
    impl_->world.setForceUpdateAllAabbs(false);
    ChassisGroundAlgorithm::registerWith(impl_->dispatcher);
    impl_->terrain = std::move(terrain);
    // Without terrain the world has no ground body and ground stays null, so its users test it
    // first.
    if (const Terrain* t = impl_->terrain.get()) {
        auto shape = std::make_unique<TerrainHeightfield>(t->samples(), t->samples(), t->heights().data(),
                                                          t->minHeight(), t->maxHeight());
        // Samples lie one unit apart in the shape; scaling x and z spreads them to the real
        // spacing and leaves heights alone. 101 samples at a spacing of 2 span 200 m.
        shape->setLocalScaling(btVector3(t->spacing(), 1, t->spacing()));
        // Taken before the shape is moved into addStatic.
        impl_->ground = shape.get();
        // The shape is centred on the middle of its height range.
        btTransform at;
        at.setIdentity();
        // Heights from -4 to 10 put the origin at y = 3, so the highest point lies 7 above it and
        // ends up at 10 again.
        at.setOrigin(btVector3(0, 0.5f * (t->minHeight() + t->maxHeight()), 0));
        impl_->addStatic(std::move(shape), at, 0.9f);
    }
}

BulletWorld::~BulletWorld() {
    // Bodies leave the world while they and their shapes still exist. The members would otherwise
    // be destroyed before the world, leaving it with dangling pointers.
    for (auto& entry : impl_->entries) {
        if (entry->vehicleStepping) impl_->world.removeAction(entry->vehicle.get());
        if (entry->body) impl_->world.removeRigidBody(entry->body.get());
        // The owner may live on, so it must not keep a pointer to an entry that is about to be
        // freed.
        entry->owner->setBackendState(nullptr);
    }
    impl_->entries.clear();
    for (auto& body : impl_->staticBodies) impl_->world.removeRigidBody(body.get());
}

// Asked by every truck each step: the exact type is compared instead of a dynamic_cast's walk
// of the class tree (BulletWorld is final).
BulletWorld* BulletWorld::of(Runtime& runtime) {
    PhysicsBackend& backend = runtime.physics();
    return typeid(backend) == typeid(BulletWorld) ? static_cast<BulletWorld*>(&backend) : nullptr;
}

const Terrain* BulletWorld::terrain() const { return impl_->terrain.get(); }
std::int64_t BulletWorld::stepCount() const { return impl_->steps; }
std::size_t BulletWorld::bodyCount() const { return impl_->entries.size(); }
btDiscreteDynamicsWorld& BulletWorld::dynamics() {
    // Whoever takes the world may cast rays with it.
    if (impl_->ground) impl_->ground->prepareLibraryRays();
    return impl_->world;
}

// Sides are twice the half extents: (1, 0.5, 2) gives a box 2 wide, 1 high and 4 long.
void BulletWorld::addStaticBox(Vec3 center, Vec3 halfExtents, Quat rotation, float friction) {
    impl_->addStatic(std::make_unique<btBoxShape>(toBt(halfExtents)), toBt(center, rotation), friction);
}

// Unlike the wheel rays, this leaves out neither a truck's chassis nor trigger carriers. A body
// registered but not yet materialized cannot be hit.
std::optional<RayHit> BulletWorld::raycast(Vec3 from, Vec3 to) const {
    btCollisionWorld::ClosestRayResultCallback callback(toBt(from), toBt(to));
    if (impl_->ground) impl_->ground->prepareLibraryRays();
    impl_->world.rayTest(toBt(from), toBt(to), callback);
    if (!callback.hasHit()) return std::nullopt;
    // A ray from y = 10 down to y = 0 that hits at y = 4 reports the fraction 0.6.
    return RayHit{fromBt(callback.m_hitPointWorld), fromBt(callback.m_hitNormalWorld.normalized()),
                  float(callback.m_closestHitFraction)};
}

// Null when the body has no state, the state of another backend, or that of another BulletWorld;
// callers treat all three as not registered here.
BulletWorld::Entry* BulletWorld::entryOf(RigidBody& body) const {
    PhysicsBodyState* known = body.backendState();
    if (!known || typeid(*known) != typeid(State)) return nullptr;  // State is final
    const auto* state = static_cast<State*>(known);
    return state->world == this ? state->entry : nullptr;
}

// Registers the body without building it. materialize does that at the next step or the first
// bulletBody or vehicle call, so colliders added in between are still included.
void BulletWorld::bodyAdded(RigidBody& body) {
    // Adding a body twice keeps its first entry.
    if (entryOf(body)) return;
    auto entry = std::make_unique<Entry>();
    entry->owner = &body;
    body.setBackendState(std::make_unique<State>(this, entry.get()));
    impl_->entries.push_back(std::move(entry));
}

void BulletWorld::bodyRemoved(RigidBody& body) {
    Entry* entry = entryOf(body);
    if (!entry) return;
    // The world lets go of the action and the body before the entry that owns them is erased.
    if (entry->vehicleStepping) impl_->world.removeAction(entry->vehicle.get());
    if (entry->body) impl_->world.removeRigidBody(entry->body.get());
    body.setBackendState(nullptr);
    // Erasing keeps the order of the remaining entries, on which a repeatable step depends.
    std::erase_if(impl_->entries, [&](const auto& e) { return e.get() == entry; });
}

namespace {

// Solid colliders of the body's object and of descendants that have no body of their own.
void collectShapes(SceneObject& object, const btTransform& rootInverse, btCompoundShape& compound,
                   std::vector<std::unique_ptr<btCollisionShape>>& parts, bool isRoot) {
    // Stops the whole branch: a child with its own body keeps its colliders and those below it for
    // itself.
    if (!isRoot && object.get<RigidBody>()) return;
    for (const auto& component : object.components()) {
        auto* collider = dynamic_cast<Collider*>(component.get());
        if (!collider || collider->isTrigger) continue;
        std::unique_ptr<btCollisionShape> shape;
        if (collider->shape == Collider::Shape::Box)
            shape = std::make_unique<btBoxShape>(toBt(collider->halfExtents));
        else
            shape = std::make_unique<btSphereShape>(collider->radius);
        const Transform& t = object.transform();
        // The object's world pose seen from the body's: the compound's children are placed
        // relative to the body.
        btTransform local = rootInverse * toBt(t.position(), t.rotation());
        // The centre is given in the collider's own space, so it is turned first. For an object 2
        // ahead on z, turned 90 degrees about y, a centre of (0, 0, 1) becomes (1, 0, 0) and the
        // shape sits at (1, 0, 2).
        local.setOrigin(local.getOrigin() + local.getBasis() * toBt(collider->center));
        compound.addChildShape(local, shape.get());
        parts.push_back(std::move(shape));
    }
    for (const auto& child : object.children()) collectShapes(*child, rootInverse, compound, parts, false);
}

}  // namespace

// Builds the Bullet body from the object's present pose, colliders and settings. Once the body
// exists this does nothing, so colliders added later are not picked up.
void BulletWorld::materialize(Entry& entry) {
    if (entry.body) return;
    SceneObject& object = entry.owner->object();
    const btTransform start = toBt(object.transform().position(), object.transform().rotation());
    entry.shape = std::make_unique<btCompoundShape>();
    collectShapes(object, start.inverse(), *entry.shape, entry.parts, true);
    const bool solid = entry.shape->getNumChildShapes() > 0;
    if (!solid) {
        entry.parts.push_back(std::make_unique<btSphereShape>(0.5f));
        btTransform identity;
        identity.setIdentity();
        entry.shape->addChildShape(identity, entry.parts.back().get());
    }
    // Bullet would take a mass of 0 as static, so zero and negative masses become 1.
    entry.mass = entry.owner->mass > 0 ? entry.owner->mass : 1.0f;
    entry.shape->calculateLocalInertia(entry.mass, entry.inertia);
    btRigidBody::btRigidBodyConstructionInfo info(entry.mass, nullptr, entry.shape.get(), entry.inertia);
    info.m_startWorldTransform = start;
    info.m_friction = 0.8f;
    info.m_restitution = 0.05f;
    info.m_linearDamping = 0.02f;
    info.m_angularDamping = 0.1f;
    entry.body = std::make_unique<btRigidBody>(info);
    // A body that carries only trigger volumes moves but pushes nothing.
    if (!solid)
        entry.body->setCollisionFlags(entry.body->getCollisionFlags() |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
    entry.body->setLinearVelocity(toBt(entry.owner->velocity));
    // The real mass and inertia are already stored in the entry, so zeroing them in Bullet here
    // loses nothing. The start velocity set just above is dropped too.
    if (entry.owner->isKinematic()) {
        entry.body->setCollisionFlags(entry.body->getCollisionFlags() |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
        entry.body->setMassProps(0, btVector3(0, 0, 0));
        entry.body->setLinearVelocity(btVector3(0, 0, 0));
        entry.body->setActivationState(DISABLE_DEACTIVATION);
    }
    // Comes last because Bullet reads the collision flags on adding, to pick the collision group
    // and to decide whether gravity applies.
    impl_->world.addRigidBody(entry.body.get());
}

// Builds the body if it is still pending. The pointer is good until bodyRemoved or the end of the
// world; null means the body is not registered here.
btRigidBody* BulletWorld::bulletBody(RigidBody& body) {
    Entry* entry = entryOf(body);
    if (!entry) return nullptr;
    materialize(*entry);
    return entry->body.get();
}

btRaycastVehicle* BulletWorld::vehicle(RigidBody& body, const VehicleSetup& setup) {
    Entry* entry = entryOf(body);
    if (!entry) return nullptr;
    materialize(*entry);
    // The first setup wins: later calls get the same vehicle and their setup is ignored.
    if (entry->vehicle) return entry->vehicle.get();

    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = setup.suspensionStiffness;
    tuning.m_suspensionCompression = setup.dampingCompression;
    tuning.m_suspensionDamping = setup.dampingRelaxation;
    tuning.m_maxSuspensionTravelCm = setup.suspensionTravelCm;
    tuning.m_frictionSlip = setup.frictionSlip;
    tuning.m_maxSuspensionForce = setup.maxSuspensionForce;
    entry->raycaster = std::make_unique<ChassisRaycaster>(impl_->wheelRays, impl_->steps, *entry->body);
    entry->vehicle = std::make_unique<TruckVehicle>(tuning, entry->body.get(), entry->raycaster.get());
    // Axis numbers for right, up and forward: x, y and z.
    entry->vehicle->setCoordinateSystem(0, 1, 2);
    // Axle along -x so that positive engine force drives along +z and positive steering turns right.
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    for (const auto& wheel : setup.wheels) {
        btWheelInfo& info =
            entry->vehicle->addWheel(toBt(wheel.connection), down, axle, setup.suspensionRestLength,
                                     setup.wheelRadius, tuning, wheel.front);
        info.m_wheelsDampingRelaxation = setup.dampingRelaxation;
        info.m_wheelsDampingCompression = setup.dampingCompression;
        // Roll influence is not part of btVehicleTuning, so it has to be set on each wheel after
        // addWheel.
        info.m_rollInfluence = setup.rollInfluence;
    }
    // A truck that fell asleep while parked would not answer its engine.
    entry->body->setActivationState(DISABLE_DEACTIVATION);
    // A kinematic truck gets its vehicle but no action, so no suspension or engine forces run;
    // applyKinematic adds the action when the body becomes dynamic.
    if (!entry->owner->isKinematic()) {
        impl_->world.addAction(entry->vehicle.get());
        entry->vehicleStepping = true;
    }
    entry->vehicle->resetSuspension();
    return entry->vehicle.get();
}

// Moves an existing Bullet body to its object's pose and drops all motion, so a truck put
// elsewhere does not carry on with its old speed.
void BulletWorld::bodyTeleported(RigidBody& body) {
    Entry* entry = entryOf(body);
    if (!entry || !entry->body) return;  // a pending body starts from its object's transform anyway
    const Transform& t = body.object().transform();
    const btTransform at = toBt(t.position(), t.rotation());
    btRigidBody& b = *entry->body;
    b.setWorldTransform(at);
    // The interpolation copies are set as well, so that no old pose or speed remains in the body.
    b.setInterpolationWorldTransform(at);
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    b.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    b.clearForces();
    b.activate(true);
    // Refreshes the bounds at once, so a ray cast before the next step finds the body in its new
    // place.
    impl_->world.updateSingleAabb(&b);
    // Wheel compression measured at the old place would otherwise carry over to the new one.
    if (entry->vehicle) entry->vehicle->resetSuspension();
}

void BulletWorld::bodyKinematicChanged(RigidBody& body) {
    Entry* entry = entryOf(body);
    // A pending body needs nothing here, because materialize reads the kinematic setting when it
    // builds.
    if (entry && entry->body) applyKinematic(*entry);
}

void BulletWorld::applyKinematic(Entry& entry) {
    btRigidBody& b = *entry.body;
    const bool kinematic = entry.owner->isKinematic();
    // The broadphase group of a body depends on its flags: take it out and put it back.
    if (entry.vehicleStepping) impl_->world.removeAction(entry.vehicle.get());
    // Cleared now and set again below only for a dynamic body, so the flag matches whether the
    // world holds the action, which the removal code relies on.
    entry.vehicleStepping = false;
    impl_->world.removeRigidBody(&b);
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.clearForces();
    // Clears the engine's copy too: step does not write velocity back for kinematic bodies, so the
    // old speed would stay readable.
    entry.owner->velocity = {};
    if (kinematic) {
        b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.setMassProps(0, btVector3(0, 0, 0));
    } else {
        b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Brings back the values materialize stored.
        b.setMassProps(entry.mass, entry.inertia);
        // setMassProps changes the local inertia only; the world-space tensor has to be recomputed
        // from it.
        b.updateInertiaTensor();
    }
    impl_->world.addRigidBody(&b);
    b.setActivationState(DISABLE_DEACTIVATION);
    if (!kinematic && entry.vehicle) {
        impl_->world.addAction(entry.vehicle.get());
        entry.vehicleStepping = true;
    }
}

void BulletWorld::step(float dt) {
    // Written this way round so that a NaN is refused along with zero and negative times.
    if (!(dt > 0)) return;
    for (auto& entry : impl_->entries) {
        // Builds bodies registered since the last step, so both loops can count on entry->body.
        materialize(*entry);
        if (!entry->owner->isKinematic()) continue;
        // Kinematic bodies go where their objects are put.
        const Transform& t = entry->owner->object().transform();
        entry->body->setWorldTransform(toBt(t.position(), t.rotation()));
    }
    // Zero substeps makes Bullet advance once by exactly dt, with no splitting into fixed steps
    // and no leftover time: a dt of 0.02 is one step of 0.02.
    impl_->world.stepSimulation(dt, 0);
    // Counted after the simulation, so wheel rays cast during one step all carry the same number,
    // 0 in the first.
    ++impl_->steps;
    for (auto& entry : impl_->entries) {
        // For kinematic bodies the object leads and the body follows, so nothing is copied back.
        if (entry->owner->isKinematic()) continue;
        const btTransform& at = entry->body->getWorldTransform();
        // Dynamic bodies go the other way: the simulated pose and velocity are written to the
        // engine's object, whose own changes since the last step are overwritten unless
        // bodyTeleported passed them on.
        entry->owner->object().transform().setPositionAndRotation(fromBt(at.getOrigin()),
                                                                  fromBt(at.getRotation()));
        entry->owner->velocity = fromBt(entry->body->getLinearVelocity());
    }
}

}  // namespace th
