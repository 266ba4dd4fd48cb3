// The wheel rays' index hands every ray the hit the world's own ray test gives: the same body,
// fraction and normal to the bit, with few moving bodies (each tested in turn) and with many
// (found through the grid), crates beside, on and above the game's ground.
#include "kit/wheel_ray_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ground_world.h"

namespace th::test {
namespace {

std::vector<std::uint32_t> bitsOf(const btCollisionWorld::ClosestRayResultCallback& hit) {
    std::vector<std::uint32_t> bits;
    for (btScalar v : {hit.m_closestHitFraction, hit.m_hitNormalWorld.x(), hit.m_hitNormalWorld.y(),
                       hit.m_hitNormalWorld.z(), hit.m_hitPointWorld.x(), hit.m_hitPointWorld.y(),
                       hit.m_hitPointWorld.z()}) {
        std::uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        bits.push_back(b);
    }
    return bits;
}

// The game's ground and crates of one size in a Bullet world, as the trucks' world holds them.
struct CrateWorld : GameGroundWorld {
    explicit CrateWorld(int crates, UnitRandom& unit) {
        groundShape->prepareLibraryRays();  // the world's own ray test walks the grid
        // Crates in a patch of the terrain, some in the air, some sunk into the ground.
        for (int i = 0; i < crates; ++i) {
            btVector3 inertia;
            crate.calculateLocalInertia(10, inertia);
            auto body =
                std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(10, nullptr, &crate, inertia));
            const float x = unit() * 120 - 60, z = unit() * 120 - 60;
            btTransform place;
            place.setIdentity();
            place.setRotation(btQuaternion(btVector3(0, 1, 0), unit() * 6.28f));
            place.setOrigin(btVector3(x, terrain->height(x, z) + unit() * 3 - 0.5f, z));
            body->setWorldTransform(place);
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
        world.updateAabbs();
    }
    ~CrateWorld() {
        for (auto& body : bodies) world.removeRigidBody(body.get());
    }
    void move(btRigidBody& body, const btVector3& to) {
        btTransform place = body.getWorldTransform();
        place.setOrigin(to);
        body.setWorldTransform(place);
    }

    btBoxShape crate{btVector3(1.2f, 0.8f, 2.0f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

class WheelRayIndexTest : public ::testing::TestWithParam<int> {};

TEST_P(WheelRayIndexTest, GivesTheWorldsOwnHits) {
    UnitRandom unit{77u};
    const int crates = GetParam();
    CrateWorld scene(crates, unit);
    btDiscreteDynamicsWorld& world = scene.world;
    const auto& terrain = scene.terrain;
    auto& bodies = scene.bodies;

    WheelRayIndex index(world);
    std::size_t crateHits = 0, groundHits = 0;
    std::int64_t step = 0;
    float baseX = 0, baseZ = 0, baseTop = 0;
    for (int i = 0; i < 3000; ++i) {
        // Now and then a step: every crate moves a little, as bodies move between steps.
        if (i % 500 == 499) {
            for (auto& body : bodies)
                scene.move(*body, body->getWorldTransform().getOrigin() + btVector3(unit() * 6 - 3, 0, unit() * 6 - 3));
            world.updateAabbs();
            ++step;
        }
        // Rays come in fours about one spot, as a truck's wheels do; every other four over a
        // crate or beside it.
        if (i % 4 == 0) {
            baseX = unit() * 130 - 65;
            baseZ = unit() * 130 - 65;
            baseTop = terrain->height(baseX, baseZ) + unit() * 4;
            if (i % 8 == 0) {
                const btVector3 c = bodies[std::size_t(i / 8) % bodies.size()]->getWorldTransform().getOrigin();
                baseX = c.x() + unit() * 4 - 2;
                baseZ = c.z() + unit() * 4 - 2;
                baseTop = c.y() + 0.5f + unit() * 2;
            }
        }
        const float x = baseX + unit() * 3 - 1.5f, z = baseZ + unit() * 3 - 1.5f;
        const btVector3 from(x, i % 8 < 4 ? baseTop : terrain->height(x, z) + unit() * 4, z);
        // Mostly short and near vertical, as wheel rays are; now and then a long slanting one.
        const btVector3 to = i % 50 == 0 ? from + btVector3(unit() * 60 - 30, -20, unit() * 60 - 30)
                                         : from + btVector3(unit() * 0.6f - 0.3f, -1.5f - unit() * 2, unit() * 0.6f - 0.3f);
        btCollisionWorld::ClosestRayResultCallback ours(from, to), worlds(from, to);
        index.rayTest(step, from, to, ours);
        world.rayTest(from, to, worlds);
        ASSERT_EQ(ours.m_collisionObject, worlds.m_collisionObject) << "ray " << i;
        if (!worlds.hasHit()) continue;
        ASSERT_EQ(bitsOf(ours), bitsOf(worlds)) << "ray " << i;
        (worlds.m_collisionObject == scene.ground.get() ? groundHits : crateHits) += 1;
    }
    EXPECT_GT(groundHits, 1000u);
    EXPECT_GT(crateHits, std::size_t(crates) * 2);  // the crates were in the way of some rays
}

// A body that moves under a spot between two steps is hit there by the next step's rays, also
// when they cover the same cells as the last rays of the step before.
TEST(WheelRayIndexTest, ABodyMovedUnderTheRaysInTheNextStepIsHit) {
    UnitRandom unit{5u};
    CrateWorld scene(int(WheelRayIndex::kMovingWithoutGrid) + 4, unit);
    WheelRayIndex index(scene.world);
    const float x = 70, z = 70;  // outside the crates' patch
    const float ground = scene.terrain->height(x, z);
    const btVector3 from(x, ground + 3, z), to(x, ground - 1, z);
    btCollisionWorld::ClosestRayResultCallback before(from, to);
    index.rayTest(0, from, to, before);
    ASSERT_EQ(before.m_collisionObject, scene.ground.get());

    btRigidBody& crate = *scene.bodies.back();
    scene.move(crate, btVector3(x, ground + 1, z));
    scene.world.updateAabbs();
    btCollisionWorld::ClosestRayResultCallback after(from, to);
    index.rayTest(1, from, to, after);
    EXPECT_EQ(after.m_collisionObject, &crate);
}

// Few moving bodies are each tested in turn; past kMovingWithoutGrid they go into the grid.
INSTANTIATE_TEST_SUITE_P(Crates, WheelRayIndexTest,
                         ::testing::Values(5, int(WheelRayIndex::kMovingWithoutGrid) * 3));

}  // namespace
}  // namespace th::test
