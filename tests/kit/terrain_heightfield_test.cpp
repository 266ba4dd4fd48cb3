// The ground shape's own triangle walk hands every caller exactly what Bullet's walk would: the
// same triangles, corners to the last bit, numbers and order, for boxes all over the terrain,
// at its edges, outside it and around it whole.
#include "kit/terrain_heightfield.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "kit/terrain.h"
#include "kit_scene.h"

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
    TerrainHeightfield shape(terrain->samples(), terrain->samples(), terrain->heights().data(),
                             terrain->minHeight(), terrain->maxHeight());
    shape.setLocalScaling(btVector3(terrain->spacing(), 1, terrain->spacing()));
    const float half = terrain->halfExtent();
    const float centre = 0.5f * (terrain->minHeight() + terrain->maxHeight());

    std::uint32_t seed = 777;
    auto unit = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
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

}  // namespace
}  // namespace th::test
