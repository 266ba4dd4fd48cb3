// The wheel rays' index hands every ray the hit the world's own ray test gives: the same body,
// fraction and normal to the bit, with few moving bodies (each tested in turn) and with many
// (found through the grid), crates beside, on and above the game's ground.
#include "kit/wheel_ray_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "kit/terrain.h"
#include "kit/terrain_heightfield.h"
#include "kit_scene.h"

namespace th::test {
namespace {

struct UnitRandom {
    std::uint32_t seed;
    float operator()() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    }
};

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

class WheelRayIndexTest : public ::testing::TestWithParam<int> {};

TEST_P(WheelRayIndexTest, GivesTheWorldsOwnHits) {
    useGameAssets();
    const auto terrain = sharedTerrain();
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);

    TerrainHeightfield ground(terrain->samples(), terrain->samples(), terrain->heights().data(), terrain->minHeight(),
                              terrain->maxHeight());
    ground.setLocalScaling(btVector3(terrain->spacing(), 1, terrain->spacing()));
    ground.prepareLibraryRays();
    btTransform at;
    at.setIdentity();
    at.setOrigin(btVector3(0, 0.5f * (terrain->minHeight() + terrain->maxHeight()), 0));
    btRigidBody groundBody(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &ground));
    groundBody.setWorldTransform(at);
    world.addRigidBody(&groundBody);

    // Crates in a patch of the terrain, some in the air, some sunk into the ground.
    UnitRandom unit{77u};
    const int crates = GetParam();
    btBoxShape crate(btVector3(1.2f, 0.8f, 2.0f));
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < crates; ++i) {
        btVector3 inertia;
        crate.calculateLocalInertia(10, inertia);
        auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(10, nullptr, &crate, inertia));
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

    WheelRayIndex index(world);
    std::size_t crateHits = 0, groundHits = 0;
    for (int i = 0; i < 3000; ++i) {
        // Every other ray starts over a crate, or beside it.
        float x = unit() * 130 - 65, z = unit() * 130 - 65;
        float top = terrain->height(x, z) + unit() * 4;
        if (i % 2 == 0) {
            const btVector3 c = bodies[std::size_t(i / 2) % bodies.size()]->getWorldTransform().getOrigin();
            x = c.x() + unit() * 5 - 2.5f;
            z = c.z() + unit() * 5 - 2.5f;
            top = c.y() + 0.5f + unit() * 2;
        }
        const btVector3 from(x, top, z);
        // Mostly short and near vertical, as wheel rays are; now and then a long slanting one.
        const btVector3 to = i % 50 == 0 ? from + btVector3(unit() * 60 - 30, -20, unit() * 60 - 30)
                                         : from + btVector3(unit() * 0.6f - 0.3f, -1.5f - unit() * 2, unit() * 0.6f - 0.3f);
        btCollisionWorld::ClosestRayResultCallback ours(from, to), worlds(from, to);
        index.rayTest(0, from, to, ours);
        world.rayTest(from, to, worlds);
        ASSERT_EQ(ours.m_collisionObject, worlds.m_collisionObject) << "ray " << i;
        if (!worlds.hasHit()) continue;
        ASSERT_EQ(bitsOf(ours), bitsOf(worlds)) << "ray " << i;
        (worlds.m_collisionObject == &groundBody ? groundHits : crateHits) += 1;
    }
    EXPECT_GT(groundHits, 1000u);
    EXPECT_GT(crateHits, std::size_t(crates) * 2);  // the crates were in the way of some rays
    for (auto& body : bodies) world.removeRigidBody(body.get());
    world.removeRigidBody(&groundBody);
}

// Few moving bodies are each tested in turn; past kMovingWithoutGrid they go into the grid.
INSTANTIATE_TEST_SUITE_P(Crates, WheelRayIndexTest,
                         ::testing::Values(5, int(WheelRayIndex::kMovingWithoutGrid) * 3));

}  // namespace
}  // namespace th::test
