// A Bullet world of a test's own with the game's ground in it, shaped and placed as BulletWorld
// places it: for the tests that compare our shapes, vehicle and algorithms with the library's.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>

#include "kit/terrain.h"
#include "kit/terrain_heightfield.h"
#include "kit_scene.h"

namespace th::test {

// A repeatable stream of numbers in [0, 1), so every run tests the same boxes and rays.
struct UnitRandom {
    std::uint32_t seed;
    float operator()() {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    }
};

// The game's ground as the physics world shapes it.
inline std::unique_ptr<TerrainHeightfield> gameGroundShape(const Terrain& terrain) {
    auto shape = std::make_unique<TerrainHeightfield>(terrain.samples(), terrain.samples(), terrain.heights().data(),
                                                      terrain.minHeight(), terrain.maxHeight());
    shape->setLocalScaling(btVector3(terrain.spacing(), 1, terrain.spacing()));
    return shape;
}

// The ground's place: its shape is centred on the middle of the height range.
inline btTransform gameGroundPlace(const Terrain& terrain) {
    btTransform at;
    at.setIdentity();
    at.setOrigin(btVector3(0, 0.5f * (terrain.minHeight() + terrain.maxHeight()), 0));
    return at;
}

struct GameGroundWorld {
    GameGroundWorld() {
        useGameAssets();
        terrain = sharedTerrain();
        world.setGravity(btVector3(0, -9.81f, 0));
        groundShape = gameGroundShape(*terrain);
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, groundShape.get());
        info.m_startWorldTransform = gameGroundPlace(*terrain);
        ground = std::make_unique<btRigidBody>(info);
        world.addRigidBody(ground.get());
    }
    // What a test adds it removes itself, before this.
    ~GameGroundWorld() { world.removeRigidBody(ground.get()); }
    GameGroundWorld(const GameGroundWorld&) = delete;
    GameGroundWorld& operator=(const GameGroundWorld&) = delete;

    std::shared_ptr<const Terrain> terrain;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::unique_ptr<TerrainHeightfield> groundShape;
    std::unique_ptr<btRigidBody> ground;
};

}  // namespace th::test
