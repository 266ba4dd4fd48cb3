// The trucks' vehicle update against the library's: the same truck on the same ground with the
// same inputs ends every step in the same state to the last bit, on the ground, in the air and
// landing, driving, steering, skidding, coasting and braking.
#include "kit/truck_vehicle.h"

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ground_world.h"

namespace th::test {
namespace {

// A world with the game's ground and one truck, its vehicle made by makeVehicle.
struct TruckWorld : GameGroundWorld {
    btBoxShape chassisShape{btVector3(1.1f, 0.6f, 2.6f)};
    std::unique_ptr<btRigidBody> chassis;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;

    explicit TruckWorld(bool ours) {
        // Dropped from a little height onto a road, so that the wheels first hang in the air.
        const RoadPoint start = roadPoint("ring", 10);
        const float mass = 1800;
        btVector3 inertia;
        chassisShape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &chassisShape, inertia);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(btVector3(start.x, terrain->height(start.x, start.z) + 2.5f, start.z));
        info.m_startWorldTransform.setRotation(btQuaternion(btVector3(0, 1, 0), start.yaw * SIMD_RADS_PER_DEG));
        chassis = std::make_unique<btRigidBody>(info);
        chassis->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(chassis.get());

        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = 30;
        tuning.m_suspensionCompression = 4.4f;
        tuning.m_suspensionDamping = 2.3f;
        tuning.m_maxSuspensionTravelCm = 30;
        tuning.m_frictionSlip = 1.2f;
        tuning.m_maxSuspensionForce = 60000;
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        if (ours)
            vehicle = std::make_unique<TruckVehicle>(tuning, chassis.get(), raycaster.get());
        else
            vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis.get(), raycaster.get());
        vehicle->setCoordinateSystem(0, 1, 2);
        for (const float x : {-1.0f, 1.0f})
            for (const float z : {-1.7f, 1.7f}) {
                btWheelInfo& wheel = vehicle->addWheel(btVector3(x, -0.3f, z), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                       0.5f, 0.45f, tuning, z > 0);
                wheel.m_rollInfluence = 0.1f;
            }
        vehicle->resetSuspension();  // as the game's world does: a new wheel's ray state is not set
        world.addAction(vehicle.get());
    }
    ~TruckWorld() {
        world.removeAction(vehicle.get());
        world.removeRigidBody(chassis.get());
    }

    // Step number step of a drive: full throttle with a weaving steer, then coasting, then brakes.
    void drive(int step) {
        const float steer = std::sin(float(step) / 35.0f) * 0.5f;
        for (int i = 0; i < vehicle->getNumWheels(); ++i) {
            vehicle->setSteeringValue(vehicle->getWheelInfo(i).m_bIsFrontWheel ? steer : 0.0f, i);
            vehicle->applyEngineForce(step < 450 ? 2500.0f : 0.0f, i);
            vehicle->setBrake(step > 520 ? 60.0f : 0.0f, i);
        }
        world.stepSimulation(1.0f / 60, 0);
    }

    // Everything the step leaves behind, as bits.
    std::vector<std::uint32_t> state() const {
        std::vector<float> values;
        const btTransform& t = chassis->getWorldTransform();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) values.push_back(t.getBasis()[r][c]);
        for (int a = 0; a < 3; ++a)
            values.insert(values.end(), {t.getOrigin()[a], chassis->getLinearVelocity()[a], chassis->getAngularVelocity()[a]});
        for (int i = 0; i < vehicle->getNumWheels(); ++i) {
            const btWheelInfo& w = vehicle->getWheelInfo(i);
            values.insert(values.end(), {w.m_rotation, w.m_deltaRotation, w.m_raycastInfo.m_suspensionLength,
                                         w.m_wheelsSuspensionForce, w.m_suspensionRelativeVelocity,
                                         w.m_clippedInvContactDotSuspension, w.m_skidInfo,
                                         w.m_raycastInfo.m_isInContact ? 1.0f : 0.0f});
            // Of the wheel's world transform a step leaves the axle, which the friction reads.
            const int axle = vehicle->getRightAxis();
            for (int a = 0; a < 3; ++a)
                values.insert(values.end(), {w.m_raycastInfo.m_contactPointWS[a], w.m_raycastInfo.m_contactNormalWS[a],
                                             w.m_worldTransform.getBasis()[a][axle]});
        }
        return asBits(values);
    }

    // The wheels' whole world transforms as drawing makes them after a step.
    std::vector<std::uint32_t> placedWheels() {
        std::vector<float> values;
        for (int i = 0; i < vehicle->getNumWheels(); ++i) {
            btWheelInfo& w = vehicle->getWheelInfo(i);
            const bool contact = w.m_raycastInfo.m_isInContact;
            vehicle->updateWheelTransform(i, false);
            w.m_raycastInfo.m_isInContact = contact;
            const btTransform& t = w.m_worldTransform;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) values.push_back(t.getBasis()[r][c]);
            for (int a = 0; a < 3; ++a) values.push_back(t.getOrigin()[a]);
        }
        return asBits(values);
    }

    static std::vector<std::uint32_t> asBits(const std::vector<float>& values) {
        std::vector<std::uint32_t> bits(values.size());
        std::memcpy(bits.data(), values.data(), values.size() * sizeof(float));
        return bits;
    }
};

TEST(TruckVehicleTest, EveryStepEndsExactlyAsTheLibrarysUpdate) {
    useGameAssets();
    TruckWorld ours(true), library(false);
    const btVector3 start = library.chassis->getWorldTransform().getOrigin();
    int airborne = 0, grounded = 0, skidding = 0;
    for (int step = 0; step < 600; ++step) {
        ours.drive(step);
        library.drive(step);
        ASSERT_EQ(ours.state(), library.state()) << "step " << step;
        // Placing the wheels for a picture between steps changes nothing the next step reads.
        if (step % 3 == 0) {
            ASSERT_EQ(ours.placedWheels(), library.placedWheels()) << "step " << step;
        }
        const bool down = library.vehicle->getWheelInfo(0).m_raycastInfo.m_isInContact;
        (down ? grounded : airborne) += 1;
        for (int i = 0; i < library.vehicle->getNumWheels(); ++i)
            if (library.vehicle->getWheelInfo(i).m_skidInfo < 1.0f) ++skidding;
    }
    EXPECT_GT(airborne, 5);   // it fell before it landed
    EXPECT_GT(grounded, 500);  // and then drove
    EXPECT_GT(skidding, 20);   // with wheels that lost their grip
    EXPECT_GT((library.chassis->getWorldTransform().getOrigin() - start).length(), 30.0f);
}

// The library's fixed body, which every wheel ray of a raycast vehicle reports as its ground.
struct FixedGround : btActionInterface {
    using btActionInterface::getFixedBody;
};

// A truck's friction leaves the ground's share out only while the ground stands still: on
// ground that moves (nothing in the game moves it, but nothing stops a caller) the step is the
// library's, the ground's speed under the wheels and all.
TEST(TruckVehicleTest, OnMovingGroundTheFrictionIsTheLibrarys) {
    useGameAssets();
    TruckWorld ours(true), library(false);
    btRigidBody& ground = FixedGround::getFixedBody();
    struct Still {
        btRigidBody& body;
        ~Still() { body.setLinearVelocity(btVector3(0, 0, 0)); }
    } restore{ground};
    ground.setLinearVelocity(btVector3(0.5f, 0, 1.5f));
    for (int step = 0; step < 150; ++step) {
        ours.drive(step);
        library.drive(step);
        ASSERT_EQ(ours.state(), library.state()) << "step " << step;
    }
    EXPECT_TRUE(library.vehicle->getWheelInfo(0).m_raycastInfo.m_isInContact);
}

}  // namespace
}  // namespace th::test
