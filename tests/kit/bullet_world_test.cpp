// The Bullet back end: repeatable steps, engine bodies mapped to Bullet bodies, the kinematic
// flag and teleports honoured.
#include "kit/bullet_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/collider.h"
#include "engine/physics.h"
#include "kit_scene.h"

namespace th::test {
namespace {

// Position and rotation of the truck after every frame of a scripted drive on the game terrain.
std::vector<float> scriptedDrive() {
    const RoadPoint start = roadPoint("ring", 10);
    GameFixture fx(driveScene({.gameTerrain = true, .x = start.x, .z = start.z, .yaw = start.yaw}));
    auto& truck = truckOf(fx);
    std::vector<float> trace;
    for (int frame = 0; frame < 480; ++frame) {
        const float steer = std::sin(float(frame) / 40.0f) * 0.6f;
        truck.Move(frame < 400 ? 1.0f : 0.0f, steer, frame > 440 ? 1.0f : 0.0f);
        fx.frames(1);
        const Transform& t = truck.object().transform();
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        trace.insert(trace.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return trace;
}

TEST(BulletWorldTest, SameInputsGiveBitIdenticalMotion) {
    const auto first = scriptedDrive();
    const auto second = scriptedDrive();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    const Vec3 from{first[0], 0, first[2]}, to{first[first.size() - 7], 0, first[first.size() - 5]};
    EXPECT_GT((to - from).length(), 40.0f);  // it really drove
}

TEST(BulletWorldTest, ABoxFallsAndRestsOnTheGroundAndLeavesWithItsObject) {
    GameFixture fx(driveScene({.x = -40}));
    SceneObject& crate = fx.rt().createObject("Crate");
    crate.transform().setPosition({10, 5, 10});
    crate.add<RigidBody>().mass = 40;
    Collider::box(crate, {0.5f, 0.5f, 0.5f});
    const std::size_t bodies = worldOf(fx).bodyCount();
    fx.seconds(3);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(crate.get<RigidBody>()->velocity.length(), 0.0f, 0.05f);
    crate.destroy();
    fx.frames(1);
    EXPECT_EQ(worldOf(fx).bodyCount(), bodies - 1);
}

TEST(BulletWorldTest, ASlabAddedUnderAStandingTruckCarriesItsWheels) {
    // The wheel rays keep what they know of the fixed bodies between steps: one added later must
    // be met by the next step's rays.
    GameFixture fx(driveScene({}));
    auto& truck = truckOf(fx);
    fx.seconds(1);
    ASSERT_EQ(truck.wheelsOnGround(), 4);
    const float standing = positionOf(fx).y;
    worldOf(fx).addStaticBox({0, 0.15f, 0}, {6, 0.15f, 8});  // 30 cm up, under all four wheels
    fx.seconds(1);
    EXPECT_EQ(truck.wheelsOnGround(), 4);
    EXPECT_NEAR(positionOf(fx).y, standing + 0.3f, 0.03f);
}

TEST(BulletWorldTest, KinematicStopsTheTruckWhereItIsAndReleasingLetsItGo) {
    GameFixture fx(driveScene({}));
    auto& truck = truckOf(fx);
    truck.Move(1, 0, 0);
    fx.seconds(3);
    ASSERT_GT(truck.speedKmh, 20.0f);
    auto* body = truck.object().get<RigidBody>();
    body->setKinematic(true);
    fx.frames(1);
    const Vec3 held = positionOf(fx);
    const Quat heldRotation = truck.object().transform().rotation();
    fx.seconds(2);  // the throttle is still down
    EXPECT_EQ(positionOf(fx), held);
    EXPECT_EQ(truck.object().transform().rotation(), heldRotation);
    EXPECT_EQ(truck.speedKmh, 0.0f);

    body->setKinematic(false);
    fx.seconds(2);
    EXPECT_GT(positionOf(fx).z, held.z + 3.0f);
}

TEST(BulletWorldTest, TeleportMovesTheTruckAndClearsItsSpeed) {
    GameFixture fx(driveScene({}));
    auto& truck = truckOf(fx);
    truck.Move(1, 0, 0);
    fx.seconds(3);
    truck.Move(0, 0, 0);
    const float ride = truck.model().rideHeight();
    truck.object().get<RigidBody>()->teleport({50, ride, -30}, Quat::euler(0, 90, 0));
    fx.seconds(1);
    const Vec3 p = positionOf(fx);
    EXPECT_NEAR(p.x, 50, 0.1f);
    EXPECT_NEAR(p.z, -30, 0.1f);
    EXPECT_NEAR(p.y, ride, 0.05f);
    EXPECT_LT(truck.speedKmh, 0.5f);
    EXPECT_NEAR(truck.object().transform().rotation().yawDegrees(), 90.0f, 0.5f);
}

}  // namespace
}  // namespace th::test
