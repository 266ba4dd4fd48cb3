// The ground shape's own triangle walk hands every caller exactly what Bullet's walk would: the
// same triangles, corners to the last bit, numbers and order, for boxes all over the terrain,
// at its edges, outside it and around it whole; and casts rays with the same hits as Bullet.
#include "kit/terrain_heightfield.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ground_world.h"

namespace th::test {
namespace {

// Every triangle a walk hands over, as bits.
struct Recorder : btTriangleCallback {
    std::vector<std::uint32_t> seen;
    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
        seen.push_back(std::uint32_t(partId));
        seen.push_back(std::uint32_t(triangleIndex));
        for (int v = 0; v < 3; ++v)
            for (int axis = 0; axis < 3; ++axis) {
                std::uint32_t bits;
                const btScalar value = triangle[v][axis];
                std::memcpy(&bits, &value, sizeof bits);
                seen.push_back(bits);
            }
    }
};

TEST(TerrainHeightfieldTest, WalksTheSameTrianglesAsBullet) {
    useGameAssets();
    const auto terrain = sharedTerrain();
    const auto groundShape = gameGroundShape(*terrain);
    TerrainHeightfield& shape = *groundShape;
    const float half = terrain->halfExtent();
    const float centre = 0.5f * (terrain->minHeight() + terrain->maxHeight());

    UnitRandom unit{777u};
    std::vector<std::pair<btVector3, btVector3>> boxes;
    for (int i = 0; i < 400; ++i) {
        // Truck-sized and larger boxes, on the ground, above it, below it and over the edges.
        const float x = (unit() * 2 - 1) * (half + 20), z = (unit() * 2 - 1) * (half + 20);
        const float y = terrain->height(x, z) - centre + (unit() * 8 - 4);
        const btVector3 size(0.1f + unit() * 12, 0.1f + unit() * 6, 0.1f + unit() * 12);
        const btVector3 at(x, y, z);
        boxes.emplace_back(at - size * 0.5f, at + size * 0.5f);
    }
    boxes.emplace_back(btVector3(-half - 5, -1000, -half - 5), btVector3(half + 5, 1000, half + 5));
    boxes.emplace_back(btVector3(half + 10, 0, 0), btVector3(half + 20, 5, 5));  // beside the ground
    boxes.emplace_back(btVector3(0, 1000, 0), btVector3(4, 1010, 4));            // high above it

    std::size_t triangles = 0;
    for (const auto& [lo, hi] : boxes) {
        Recorder ours, bullets;
        shape.processAllTriangles(&ours, lo, hi);
        shape.bulletProcessAllTriangles(&bullets, lo, hi);
        ASSERT_EQ(ours.seen, bullets.seen) << "box " << lo.x() << "," << lo.y() << "," << lo.z() << " to "
                                           << hi.x() << "," << hi.y() << "," << hi.z();
        triangles += ours.seen.size() / 11;
    }
    EXPECT_GT(triangles, 2u * 255u * 255u);  // the walks really met triangles
}

// A box whose bottom is exactly at the highest corner under it touches that corner's triangles;
// one a float above it touches none (and likewise a top at the lowest corner): the walk that
// ends early on the blocks' heights must find that boundary where Bullet's walk does.
TEST(TerrainHeightfieldTest, BoxesGrazingTheHighestOrLowestCornerGetBulletsTriangles) {
    useGameAssets();
    const auto terrain = sharedTerrain();
    const auto groundShape = gameGroundShape(*terrain);
    TerrainHeightfield& shape = *groundShape;
    const float half = terrain->halfExtent();

    UnitRandom unit{99u};
    // Highest and lowest corner of the triangles Bullet hands over for a box (y from the Recorder's bits).
    auto cornerRange = [](const Recorder& r) {
        float lo = INFINITY, hi = -INFINITY;
        for (std::size_t t = 0; t + 11 <= r.seen.size(); t += 11)
            for (int v = 0; v < 3; ++v) {
                float y;
                std::memcpy(&y, &r.seen[t + 2 + std::size_t(v) * 3 + 1], sizeof y);
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
        return std::pair{lo, hi};
    };
    int grazed = 0;
    for (int i = 0; i < 300; ++i) {
        const float x = (unit() * 2 - 1) * half, z = (unit() * 2 - 1) * half;
        const float sx = 0.5f + unit() * 10, sz = 0.5f + unit() * 10;
        Recorder everything;
        shape.bulletProcessAllTriangles(&everything, btVector3(x, -1000, z), btVector3(x + sx, 1000, z + sz));
        if (everything.seen.empty()) continue;
        const auto [lo, hi] = cornerRange(everything);
        const std::pair<float, float> boxes[] = {
            {hi, hi + 1}, {std::nextafter(hi, INFINITY), hi + 1}, {lo - 1, lo}, {lo - 1, std::nextafter(lo, -INFINITY)}};
        for (const auto& [low, high] : boxes) {
            Recorder ours, bullets;
            shape.processAllTriangles(&ours, btVector3(x, low, z), btVector3(x + sx, high, z + sz));
            shape.bulletProcessAllTriangles(&bullets, btVector3(x, low, z), btVector3(x + sx, high, z + sz));
            ASSERT_EQ(ours.seen, bullets.seen) << "box at " << x << "," << z << " from " << low << " to " << high;
            grazed += ours.seen.empty() ? 0 : 1;
        }
    }
    EXPECT_GT(grazed, 300);  // the touching boxes really met triangles
}

// Every hit a ray cast reports, as bits, and the closest one.
struct RayRecorder : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    std::vector<std::uint32_t> seen;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        seen.push_back(std::uint32_t(r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1));
        seen.push_back(std::uint32_t(r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1));
        for (btScalar v : {r.m_hitNormalLocal.x(), r.m_hitNormalLocal.y(), r.m_hitNormalLocal.z(), r.m_hitFraction}) {
            std::uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            seen.push_back(bits);
        }
        seen.push_back(normalInWorldSpace ? 1 : 0);
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// Ours works out the chunk bounds of the library's ray accelerator itself, when a ray first needs
// them; the library's shape beside it has them from buildAccelerator.
TEST(TerrainHeightfieldTest, CastsRaysExactlyAsBulletDoes) {
    useGameAssets();
    const auto terrain = sharedTerrain();
    const auto groundShape = gameGroundShape(*terrain), libraryShape = gameGroundShape(*terrain);
    TerrainHeightfield& shape = *groundShape;
    libraryShape->buildAccelerator();
    btCollisionObject ground, libraryGround;
    ground.setCollisionShape(&shape);
    libraryGround.setCollisionShape(libraryShape.get());
    const btTransform at = gameGroundPlace(*terrain);
    ground.setWorldTransform(at);
    libraryGround.setWorldTransform(at);
    const float half = terrain->halfExtent();

    UnitRandom unit{4242u};
    struct Ray {
        btVector3 from, to;
        btScalar closestSoFar;  // a hit already found on another body
    };
    std::vector<Ray> rays;
    for (int i = 0; i < 3000; ++i) {
        // Wheel rays: from a suspension top down about a metre, the truck tilted a little.
        const float x = (unit() * 2 - 1) * half, z = (unit() * 2 - 1) * half;
        const float top = terrain->height(x, z) + unit() * 2.0f - 0.3f;
        const btVector3 down(unit() * 0.6f - 0.3f, -1, unit() * 0.6f - 0.3f);
        const btVector3 from(x, top, z);
        rays.push_back({from, from + down.normalized() * (0.5f + unit() * 1.5f), i % 7 == 0 ? btScalar(0.5) : btScalar(1)});
    }
    // Straight down on cell corners and edges, where both triangles meet.
    for (int i = 0; i < 200; ++i) {
        const float x = std::floor((unit() * 2 - 1) * half / 2) * 2, z = std::floor((unit() * 2 - 1) * half / 2) * 2 + (i % 2 ? 1.0f : 0.0f);
        const btVector3 from(x, terrain->height(x, z) + 1, z);
        rays.push_back({from, from - btVector3(0, 2, 0), 1});
    }
    // Long and slanting rays, and rays beside or above the ground.
    for (int i = 0; i < 200; ++i) {
        const btVector3 from((unit() * 2 - 1) * half, terrain->maxHeight() + 5, (unit() * 2 - 1) * half);
        rays.push_back({from, from + btVector3(unit() * 80 - 40, -60, unit() * 80 - 40), 1});
    }
    // From under the ground upwards: the back of a triangle, whose normal is turned round.
    for (int i = 0; i < 100; ++i) {
        const float x = (unit() * 2 - 1) * half, z = (unit() * 2 - 1) * half;
        const btVector3 from(x, terrain->height(x, z) - 0.5f - unit(), z);
        rays.push_back({from, from + btVector3(unit() * 0.4f - 0.2f, 2, unit() * 0.4f - 0.2f), 1});
    }
    rays.push_back({btVector3(half + 5, 10, 0), btVector3(half + 5, -10, 0), 1});
    rays.push_back({btVector3(0, terrain->maxHeight() + 50, 0), btVector3(0, terrain->maxHeight() + 40, 0), 1});

    std::size_t hits = 0;
    for (const Ray& ray : rays) {
        RayRecorder ours(ray.from, ray.to), bullets(ray.from, ray.to);
        ours.m_closestHitFraction = bullets.m_closestHitFraction = ray.closestSoFar;
        shape.rayTest(ground, ray.from, ray.to, ours);
        btTransform fromAt, toAt;
        fromAt.setIdentity();
        fromAt.setOrigin(ray.from);
        toAt.setIdentity();
        toAt.setOrigin(ray.to);
        btCollisionWorld::rayTestSingle(fromAt, toAt, &libraryGround, libraryShape.get(), at, bullets);
        ASSERT_EQ(ours.seen, bullets.seen) << "ray " << ray.from.x() << "," << ray.from.y() << "," << ray.from.z();
        ASSERT_EQ(ours.m_collisionObject == &ground, bullets.m_collisionObject == &libraryGround);
        ASSERT_EQ(ours.hasHit(), bullets.hasHit());
        hits += ours.hasHit() ? 1 : 0;
    }
    EXPECT_GT(hits, rays.size() / 2);  // most rays really met the ground
}

}  // namespace
}  // namespace th::test
