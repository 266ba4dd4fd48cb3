// The ground's chunks: each level of a chunk draws from its own small vertex block, its
// triangles face up, and where a chunk meets a neighbour one level finer or coarser no line of
// sight passes through the gap between their edges.
#include "desktop/ground_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "desktop/gl_math.h"

namespace th::test {
namespace {

using desktop::buildGroundGeometry;
using desktop::GroundChunk;
using desktop::GroundGeometry;
using desktop::normalized;

// Rolling hills with a bump every few samples, so every coarser level misses some height.
HeightfieldData bumpyField(int samples) {
    HeightfieldData field;
    field.samples = samples;
    field.spacing = 2;
    for (int j = 0; j < samples; ++j)
        for (int i = 0; i < samples; ++i)
            field.heights.push_back(6 * std::sin(float(i) * 0.21f) * std::cos(float(j) * 0.17f) + ((i * 7 + j * 3) % 5 == 0 ? 1.5f : 0.0f));
    return field;
}

Vec3 positionOf(const GroundGeometry& g, unsigned i) { return {g.vertices[i].px, g.vertices[i].py, g.vertices[i].pz}; }

struct Triangle {
    Vec3 a, b, c;
};

std::vector<Triangle> trianglesOf(const GroundGeometry& g, const GroundChunk& chunk, int level) {
    std::vector<Triangle> out;
    for (int k = chunk.firstIndex[level]; k < chunk.firstIndex[level] + chunk.indexCount[level]; k += 3)
        out.push_back({positionOf(g, g.indices[std::size_t(k)]), positionOf(g, g.indices[std::size_t(k) + 1]),
                       positionOf(g, g.indices[std::size_t(k) + 2])});
    return out;
}

// Where the ray from `from` through `to` first meets a triangle, as a multiple of to - from.
std::optional<float> firstHit(const std::vector<Triangle>& triangles, Vec3 from, Vec3 to) {
    const Vec3 d = to - from;
    std::optional<float> best;
    for (const Triangle& t : triangles) {
        const Vec3 e1 = t.b - t.a, e2 = t.c - t.a, p = d.cross(e2);
        const float det = e1.dot(p);
        if (std::fabs(det) < 1e-9f) continue;
        const Vec3 s = from - t.a;
        const float u = s.dot(p) / det;
        const Vec3 q = s.cross(e1);
        const float v = d.dot(q) / det, along = e2.dot(q) / det;
        constexpr float kEdge = 1e-4f;  // a ray along a shared edge belongs to both triangles
        if (u < -kEdge || v < -kEdge || u + v > 1 + kEdge || along <= 0) continue;
        if (!best || along < *best) best = along;
    }
    return best;
}

// The height of a level's surface (not its skirt) straight above x, z, if it covers that place.
std::optional<float> surfaceHeight(const std::vector<Triangle>& triangles, float x, float z) {
    std::vector<Triangle> up;
    for (const Triangle& t : triangles)
        if (normalized((t.b - t.a).cross(t.c - t.a)).y > 0.05f) up.push_back(t);
    const Vec3 from{x, 1000, z};
    if (auto t = firstHit(up, from, {x, -1000, z})) return 1000 - *t * 2000;
    return std::nullopt;
}

TEST(GroundGridTest, EachLevelDrawsFromItsOwnCompactBlockFacingUp) {
    const GroundGeometry g = buildGroundGeometry(bumpyField(80));  // 79 cells: chunks of 32, 32 and 15
    ASSERT_EQ(g.chunks.size(), 9u);
    for (const GroundChunk& chunk : g.chunks)
        for (int level = 0; level < GroundChunk::kLevels; ++level) {
            const int cells = int(std::lround(std::max(chunk.max.x - chunk.min.x, chunk.max.z - chunk.min.z) / 2));
            const int side = (cells + (1 << level) - 1) / (1 << level) + 1;
            // The surface's samples and at most four skirts' worth beside them.
            EXPECT_LE(chunk.vertexCount[level], side * side + 4 * side) << "level " << level;
            ASSERT_GT(chunk.indexCount[level], 0);
            for (int k = chunk.firstIndex[level]; k < chunk.firstIndex[level] + chunk.indexCount[level]; k += 3) {
                for (int c = 0; c < 3; ++c) {
                    const int v = int(g.indices[std::size_t(k + c)]);
                    ASSERT_GE(v, chunk.firstVertex[level]);
                    ASSERT_LT(v, chunk.firstVertex[level] + chunk.vertexCount[level]);
                }
                const Vec3 a = positionOf(g, g.indices[std::size_t(k)]), b = positionOf(g, g.indices[std::size_t(k) + 1]),
                           c = positionOf(g, g.indices[std::size_t(k) + 2]);
                EXPECT_GE((b - a).cross(c - a).y, 0.0f) << "the surface faces up, the skirts sideways";
            }
        }
}

TEST(GroundGridTest, NoLineOfSightThroughTheSeamBetweenLevels) {
    const GroundGeometry g = buildGroundGeometry(bumpyField(65));  // 2 x 2 chunks
    ASSERT_EQ(g.chunks.size(), 4u);
    const GroundChunk &west = g.chunks[0], &east = g.chunks[1];
    const float border = west.max.x;
    ASSERT_FLOAT_EQ(border, east.min.x);
    int gapsLookedAt = 0;
    for (auto [westLevel, eastLevel] : {std::pair{0, 1}, {1, 0}, {1, 2}, {2, 1}}) {
        std::vector<Triangle> both = trianglesOf(g, west, westLevel);
        const std::vector<Triangle> eastTriangles = trianglesOf(g, east, eastLevel);
        both.insert(both.end(), eastTriangles.begin(), eastTriangles.end());
        for (float z = west.min.z + 0.5f; z < west.max.z - 0.5f; z += 0.5f) {
            const auto w = surfaceHeight(trianglesOf(g, west, westLevel), border - 1e-3f, z);
            const auto e = surfaceHeight(eastTriangles, border + 1e-3f, z);
            ASSERT_TRUE(w && e);
            if (std::fabs(*w - *e) < 0.02f) continue;
            // Points in the gap, looked at from above either side of the seam.
            for (float t : {0.25f, 0.5f, 0.75f}) {
                const Vec3 target{border, *w + (*e - *w) * t, z};
                ++gapsLookedAt;
                for (float side : {-1.0f, 1.0f}) {
                    const Vec3 eye{border + side * 12, std::max(*w, *e) + 6, z + 3};
                    const auto hit = firstHit(both, eye, target);
                    EXPECT_TRUE(hit && *hit <= 1.0005f)
                        << "sky through the seam at z " << z << ", levels " << westLevel << "/" << eastLevel << ", from the "
                        << (side < 0 ? "west" : "east");
                }
            }
        }
    }
    EXPECT_GT(gapsLookedAt, 50) << "the field should make gaps between levels";
}

// The cells under a box, drawn from the level's own index list: every surface triangle over the
// box is among them, none lies a cell or more outside it, and no skirt comes along.
TEST(GroundGridTest, TheCellRowsUnderABoxAreTheLevelsTrianglesThere) {
    const GroundGeometry g = buildGroundGeometry(bumpyField(80));
    struct Case {
        int chunk, level;
        float x0, z0, x1, z1;  // in the grid's coordinates
    };
    // Inside one chunk; over its narrow last chunk's edge; past the grid's side.
    for (const Case& c : {Case{0, 0, -70, -72, -61, -63}, {4, 1, -10, -5, 3, 11}, {8, 0, 60, 60, 90, 90}, {8, 2, 55, 40, 100, 70}}) {
        const GroundChunk& chunk = g.chunks[std::size_t(c.chunk)];
        const float cell = chunk.spacing * float(1 << c.level);
        std::vector<Triangle> drawn;
        desktop::forEachCellRow(chunk, c.level, c.x0, c.z0, c.x1, c.z1, [&](int first, int count) {
            ASSERT_GE(first, chunk.firstIndex[c.level]);
            ASSERT_LE(first + count, chunk.firstIndex[c.level] + chunk.indexCount[c.level]);
            for (int k = first; k < first + count; k += 3)
                drawn.push_back({positionOf(g, g.indices[std::size_t(k)]), positionOf(g, g.indices[std::size_t(k) + 1]),
                                 positionOf(g, g.indices[std::size_t(k) + 2])});
        });
        const auto centre = [](const Triangle& t) { return (t.a + t.b + t.c) * (1.0f / 3.0f); };
        const auto same = [](const Triangle& a, const Triangle& b) { return (a.a - b.a).length() + (a.b - b.b).length() + (a.c - b.c).length() < 1e-4f; };
        ASSERT_FALSE(drawn.empty()) << "case on chunk " << c.chunk;
        for (const Triangle& t : drawn) {
            const Vec3 m = centre(t);
            EXPECT_GT(normalized((t.b - t.a).cross(t.c - t.a)).y, 0.05f) << "a skirt came along";
            EXPECT_TRUE(m.x > c.x0 - cell && m.x < c.x1 + cell && m.z > c.z0 - cell && m.z < c.z1 + cell)
                << "a triangle a cell outside the box at " << m.x << ", " << m.z;
        }
        for (const Triangle& t : trianglesOf(g, chunk, c.level)) {
            const Vec3 m = centre(t);
            if (normalized((t.b - t.a).cross(t.c - t.a)).y <= 0.05f || m.x < c.x0 || m.x > c.x1 || m.z < c.z0 || m.z > c.z1) continue;
            EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const Triangle& d) { return same(d, t); }))
                << "missing the triangle at " << m.x << ", " << m.z << " on chunk " << c.chunk << " level " << c.level;
        }
    }
}

}  // namespace
}  // namespace th::test
