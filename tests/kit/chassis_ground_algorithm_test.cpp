// The chassis-against-ground algorithm against Bullet's own: two worlds with the same bodies,
// one with the algorithm registered, end every step with the same manifolds holding the same
// contact points to the last bit, while a truck rides on its wheels, lands hard enough to
// scrape its chassis and drives on, and a crate of three parts tumbles onto the hills, is put
// back in the air and lands again.
#include "kit/chassis_ground_algorithm.h"

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ground_world.h"
#include "kit/truck_vehicle.h"

namespace th::test {
namespace {

struct GroundWorld : GameGroundWorld {
    struct Body {
        std::unique_ptr<btCompoundShape> shape;
        std::vector<std::unique_ptr<btCollisionShape>> parts;
        std::unique_ptr<btRigidBody> body;
    };
    std::vector<Body> bodies;  // the truck's chassis, then the crate
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<TruckVehicle> truck;

    explicit GroundWorld(bool ours) {
        // Before the first step, when the dispatcher makes the pairs' algorithms.
        if (ours) ChassisGroundAlgorithm::registerWith(dispatcher);

        // The truck: a chassis box a little above the body's centre, on soft springs, dropped
        // from high enough that its chassis meets the road when it lands.
        const RoadPoint start = roadPoint("ring", 10);
        btTransform truckAt;
        truckAt.setIdentity();
        truckAt.setOrigin(btVector3(start.x, terrain->height(start.x, start.z) + 7.0f, start.z));
        truckAt.setRotation(btQuaternion(btVector3(0, 1, 0), start.yaw * SIMD_RADS_PER_DEG));
        Body& chassis = addBody(1800, truckAt, [](Body& b) {
            btTransform at;
            at.setIdentity();
            at.setOrigin(btVector3(0, 0.2f, 0));
            add(b, at, std::make_unique<btBoxShape>(btVector3(1.1f, 0.6f, 2.6f)));
        });
        chassis.body->setActivationState(DISABLE_DEACTIVATION);
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = 16;
        tuning.m_suspensionCompression = 2.0f;
        tuning.m_suspensionDamping = 1.5f;
        tuning.m_maxSuspensionTravelCm = 30;
        tuning.m_frictionSlip = 1.2f;
        tuning.m_maxSuspensionForce = 60000;
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        truck = std::make_unique<TruckVehicle>(tuning, chassis.body.get(), raycaster.get());
        truck->setCoordinateSystem(0, 1, 2);
        for (const float x : {-1.0f, 1.0f})
            for (const float z : {-1.7f, 1.7f})
                truck->addWheel(btVector3(x, -0.3f, z), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.5f, 0.45f, tuning,
                                z > 0);
        truck->resetSuspension();
        world.addAction(truck.get());

        // The crate: two boxes and a ball, dropped spinning onto the hills away from the road.
        btTransform crateAt;
        crateAt.setIdentity();
        const float cx = start.x + 40, cz = start.z - 25;
        crateAt.setOrigin(btVector3(cx, terrain->height(cx, cz) + 3.0f, cz));
        crateAt.setRotation(btQuaternion(btVector3(1, 0, 1).normalized(), 0.7f));
        Body& crate = addBody(300, crateAt, [](Body& b) {
            btTransform at;
            at.setIdentity();
            add(b, at, std::make_unique<btBoxShape>(btVector3(0.8f, 0.5f, 0.6f)));
            at.setOrigin(btVector3(0.9f, 0.3f, 0));
            at.setRotation(btQuaternion(btVector3(0, 1, 0), 0.5f));
            add(b, at, std::make_unique<btBoxShape>(btVector3(0.4f, 0.4f, 0.4f)));
            at.setIdentity();
            at.setOrigin(btVector3(-0.8f, -0.2f, 0.5f));
            add(b, at, std::make_unique<btSphereShape>(0.45f));
        });
        crate.body->setAngularVelocity(btVector3(2, 0.5f, -1));
        crate.body->setLinearVelocity(btVector3(3, 0, 1));
    }
    ~GroundWorld() {
        world.removeAction(truck.get());
        for (Body& b : bodies) world.removeRigidBody(b.body.get());
    }

    static void add(Body& b, const btTransform& at, std::unique_ptr<btCollisionShape> part) {
        b.shape->addChildShape(at, part.get());
        b.parts.push_back(std::move(part));
    }
    template <class Parts>
    Body& addBody(float mass, const btTransform& at, Parts parts) {
        Body& b = bodies.emplace_back();
        b.shape = std::make_unique<btCompoundShape>();
        parts(b);
        btVector3 inertia;
        b.shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.shape.get(), inertia);
        info.m_startWorldTransform = at;
        b.body = std::make_unique<btRigidBody>(info);
        world.addRigidBody(b.body.get());
        return b;
    }

    void step(int n) {
        for (int i = 0; i < truck->getNumWheels(); ++i) {
            truck->applyEngineForce(n > 150 && n < 330 ? 3000.0f : 0.0f, i);
            truck->setBrake(n >= 330 ? 40.0f : 0.0f, i);
            if (truck->getWheelInfo(i).m_bIsFrontWheel) truck->setSteeringValue(n > 250 && n < 350 ? 0.3f : 0.0f, i);
        }
        // The crate is put back in the air as the game puts a truck back at a save point: from
        // its rest on the ground to just above the ground's walk, its manifolds still holding
        // the points it had there; then, upright, to where its ball reaches into the ground's
        // box and its top box does not; then high above the whole ground, where the broadphase
        // drops its pair with the ground.
        if (n == 400 || n == 410 || n == 500) {
            btRigidBody& crate = *bodies[1].body;
            btTransform at = crate.getWorldTransform();
            if (n == 410) {
                btVector3 groundMin, groundMax;
                ground->getAabb(groundMin, groundMax);
                at.setRotation(btQuaternion::getIdentity());
                at.getOrigin().setY(groundMax.y() + 0.3f);
            } else {
                at.setOrigin(at.getOrigin() + btVector3(0, n == 400 ? 2.0f : 25.0f, 0));
            }
            crate.setWorldTransform(at);
            crate.setInterpolationWorldTransform(at);
            crate.setLinearVelocity(btVector3(0, 0, 0));
            crate.setAngularVelocity(btVector3(0, 0, 0));
            crate.activate(true);
            world.updateSingleAabb(&crate);
        }
        world.stepSimulation(1.0f / 60, 0);
    }

    int indexOf(const btCollisionObject* object) const {
        if (object == ground.get()) return -1;
        for (std::size_t i = 0; i < bodies.size(); ++i)
            if (object == bodies[i].body.get()) return int(i);
        return -2;
    }

    // The bodies' places and speeds, and every manifold with its points, as bits.
    std::vector<std::uint32_t> state() const {
        std::vector<float> values;
        auto put = [&](const btVector3& v) { values.insert(values.end(), {v.x(), v.y(), v.z()}); };
        for (const Body& b : bodies) {
            const btTransform& t = b.body->getWorldTransform();
            for (int r = 0; r < 3; ++r) put(t.getBasis()[r]);
            put(t.getOrigin());
            put(b.body->getLinearVelocity());
            put(b.body->getAngularVelocity());
        }
        std::vector<std::uint32_t> bits;
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            bits.insert(bits.end(), {std::uint32_t(indexOf(manifold->getBody0())), std::uint32_t(indexOf(manifold->getBody1())),
                                     std::uint32_t(manifold->getNumContacts())});
            for (int c = 0; c < manifold->getNumContacts(); ++c) {
                const btManifoldPoint& p = manifold->getContactPoint(c);
                put(p.m_localPointA);
                put(p.m_localPointB);
                put(p.m_positionWorldOnA);
                put(p.m_positionWorldOnB);
                put(p.m_normalWorldOnB);
                values.insert(values.end(), {p.m_distance1, p.m_appliedImpulse, p.m_combinedFriction});
                bits.insert(bits.end(), {std::uint32_t(p.m_lifeTime), std::uint32_t(p.m_partId0), std::uint32_t(p.m_partId1),
                                         std::uint32_t(p.m_index0), std::uint32_t(p.m_index1)});
            }
        }
        const std::size_t start = bits.size();
        bits.resize(start + values.size());
        std::memcpy(bits.data() + start, values.data(), values.size() * sizeof(float));
        return bits;
    }

    // Contact points between body i and the ground.
    int groundContacts(int i) const {
        int contacts = 0;
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            const int a = indexOf(manifold->getBody0()), b = indexOf(manifold->getBody1());
            if ((a == i && b == -1) || (a == -1 && b == i)) contacts += manifold->getNumContacts();
        }
        return contacts;
    }
};

TEST(ChassisGroundAlgorithmTest, EveryStepKeepsTheLibrarysContacts) {
    useGameAssets();
    GroundWorld ours(true), library(false);
    int truckClear = 0, truckScraping = 0, crateTouching = 0, crateLifted = 0;
    for (int step = 0; step < 700; ++step) {
        ours.step(step);
        library.step(step);
        ASSERT_EQ(ours.state(), library.state()) << "step " << step;
        (library.groundContacts(0) ? truckScraping : truckClear) += 1;
        if (library.groundContacts(1)) ++crateTouching;
        if (step >= 400 && !library.groundContacts(1)) ++crateLifted;
    }
    // The truck rode clear of the ground (the steps the library's algorithm is left out), and
    // its chassis met the ground (the steps it runs); the crate landed, was lifted and fell
    // again.
    EXPECT_GT(truckClear, 300);
    EXPECT_GT(truckScraping, 5);
    EXPECT_GT(crateTouching, 300);
    EXPECT_GT(crateLifted, 150);
    EXPECT_GT(library.groundContacts(1), 0);
    EXPECT_TRUE(library.truck->getWheelInfo(0).m_raycastInfo.m_isInContact);
}

}  // namespace
}  // namespace th::test
