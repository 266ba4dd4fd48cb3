// The shared terrain: generated the same way every time, matching the physics surface, with
// gentle roads, water, cliffs and bounds, and bad parameter files refused.
#include "kit/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "kit_scene.h"

namespace th::test {
namespace {

// Checks the game terrain by measuring it: heights against a second generation and against physics
// rays, roads by walking their centre lines, lakes by counting low samples, and cliffs by
// comparing heights on either side of the drop. The remaining tests feed bad parameters to the
// parser, bad positions to the height lookup and an empty assets folder to the shared terrain. The
// assets folder is shared state that sharedTerrain depends on, so tests of the game terrain call
// useGameAssets first, and the test that changes the folder sets it back.
TEST(TerrainTest, GameTerrainIsRepeatableAndMatchesThePhysicsSurface) {
    useGameAssets();
    std::string error;
    auto again = Terrain::load(kit::assetPath("terrain.json"), &error);
    ASSERT_TRUE(again) << error;
    auto shared = sharedTerrain();
    // Compared without a tolerance: generating twice must give identical values.
    EXPECT_EQ(again->heights(), shared->heights());
    EXPECT_EQ(shared->samples(), 256);

    // Rays straight down hit the heightfield where terrainHeight says the ground is.
    BulletWorld world(shared);
    // A fixed seed gives the same points on every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    // The top 24 bits, which a float holds exactly, become a number from 0 up to but not including
    // 1, then a coordinate that stays a metre inside the edge. With a half extent of 255, a
    // fraction of 0.75 gives 0.5 * 254 = 127. The unsigned arithmetic wraps by definition.
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return (float(seed >> 8) / float(1u << 24) * 2 - 1) * (shared->halfExtent() - 1);
    };
    for (int i = 0; i < 300; ++i) {
        // The two draws happen in the order written, so x and z get the same numbers with every
        // compiler.
        const float x = next(), z = next();
        auto hit = world.raycast({x, 100, z}, {x, -100, z});
        ASSERT_TRUE(hit) << x << " " << z;
        EXPECT_NEAR(hit->point.y, terrainHeight(x, z), 2e-3f) << x << " " << z;
    }
}

TEST(TerrainTest, RoadsAreLongGentleAndDry) {
    useGameAssets();
    auto t = sharedTerrain();
    // Asserted because the ring's pointer is dereferenced further down.
    ASSERT_TRUE(t->road("ring"));
    ASSERT_TRUE(t->road("switchback"));
    for (const auto& road : t->roads()) {
        float length = 0, steepest = 0;
        for (std::size_t i = 1; i < road.centreLine.size(); ++i) {
            const Vec3 a = road.centreLine[i - 1], b = road.centreLine[i];
            // The run is horizontal, so steepest is rise over run: 0.2 m up over 2 m gives 0.1,
            // under the limit of 0.15. Two equal neighbouring points would make the run zero, so
            // the centre line must not repeat a point.
            const float run = std::hypot(b.x - a.x, b.z - a.z);
            length += run;
            steepest = std::max(steepest, std::fabs(t->height(b.x, b.z) - t->height(a.x, a.z)) / run);
            EXPECT_GT(t->height(a.x, a.z), t->waterLevel()) << road.name << " at " << a.x << " " << a.z;
        }
        EXPECT_LT(steepest, 0.15f) << road.name;
        EXPECT_GT(length, 300.0f) << road.name;
    }
    float ring = 0;
    const auto& line = t->road("ring")->centreLine;
    // The index wraps so that the stretch from the last point back to the first counts too.
    // Lengths here include the climb, unlike the horizontal runs above.
    for (std::size_t i = 0; i < line.size(); ++i) ring += (line[(i + 1) % line.size()] - line[i]).length();
    EXPECT_GT(ring, 1000.0f);
}

TEST(TerrainTest, HasLakesCliffsAndAnEdge) {
    useGameAssets();
    auto t = sharedTerrain();
    const float half = t->halfExtent();
    // Lakes: water well inside the island, away from the sea.
    int lake = 0;
    // Leaving out 40 samples on each side keeps the sea out of the count. With 256 samples the
    // indices run from 40 to 215, which is 176 * 176 = 30976 samples, and over 200 of them must be
    // under water.
    for (int j = 40; j < t->samples() - 40; ++j)
        for (int i = 40; i < t->samples() - 40; ++i) lake += t->sample(i, j) < t->waterLevel() ? 1 : 0;
    EXPECT_GT(lake, 200);
    // Cliffs: from dry ground to below the water within a few metres, on every side.
    for (Vec3 dir : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}}) {
        // The two points are 12 m apart on the line from the centre to the middle of a side, and
        // the ground must fall by more than 2 m between them.
        const Vec3 top = dir * (half - 30), foot = dir * (half - 18);
        EXPECT_GT(t->height(top.x, top.z), t->waterLevel() + 2);
        EXPECT_LT(t->height(foot.x, foot.z), t->waterLevel());
    }
    EXPECT_TRUE(t->inBounds(half - 1, 0));
    // One metre past the edge is already out, on either axis and in either direction.
    EXPECT_FALSE(t->inBounds(half + 1, 0));
    EXPECT_FALSE(t->inBounds(0, -half - 1));
    // Outside the grid the edge height holds (the sea floor).
    EXPECT_FLOAT_EQ(t->height(half + 50, 0), t->height(half, 0));
}

TEST(TerrainTest, RefusesBadParameters) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each expected text names the offending entry, so a case cannot pass by being refused for
    // something else. Parameters left out take their defaults, which set the bound of 255 seen
    // below; -256 is just past it. 1e308 is a valid double but too large for a float.
    const Case cases[] = {
        {"not json", "not valid JSON"},
        {"[1, 2]", "terrain: expected an object"},
        {R"({"samples": 4})", "terrain.samples: must be from 16"},
        {R"({"spacing": "wide"})", "terrain.spacing: expected a number"},
        {R"({"hills": {"octaves": 3.5}})", "terrain.hills.octaves: expected an integer"},
        {R"({"roads": [{"name": "a", "points": [[0, 0]]}]})",
         "terrain.roads[0].points: expected from 2 to 256 points"},
        // A point far off the grid would stretch the 2 m resampling of the road without end.
        {R"({"roads": [{"points": [[0, 0], [40000000, 0]]}]})",
         "terrain.roads[0].points[1]: coordinates must be from -1e+06 to 1e+06, got 40000000"},
        {R"({"roads": [{"points": [[0, 0], [4000, 0]]}]})",
         "terrain.roads[0].points[1]: x and z must be within the terrain, from -255 to 255, got [4000,0]"},
        {R"({"roads": [{"points": [[0, 0], [0, 1e308]]}]})", "terrain.roads[0].points[1]: coordinates must be from"},
        {R"({"roads": [{"points": [[0, 0], [0, -256]]}]})", "terrain.roads[0].points[1]: x and z must be within"},
        // Within every single bound, yet minutes of generation together.
        {R"({"samples": 2049, "hills": {"octaves": 8}})", "terrain: too much to generate"},
        {R"({"samples": 2049, "spacing": 0.2, "roads": [{"halfWidth": 100, "shoulder": 1000,
             "points": [[-100, -100], [100, -100], [100, 100], [-100, 100]]}]})",
         "terrain: too much to generate"},
        {R"({"roads": [{"points": [[0, 0], [1]]}]})", "terrain.roads[0].points[1]: expected [x, z]"},
        {R"({"valleys": [{"radius": 0}]})", "terrain.valleys[0].radius: must be from"},
    };
    // The error string is new for each case, so an earlier message cannot satisfy a later check.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Terrain::parseParams(c.json, &error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " gave: " << error;
    }
}

TEST(TerrainTest, ANonFinitePositionHasNoHeight) {
    // Flat ground at 5 makes the edge height known in advance.
    const Terrain t = Terrain::flat(64, 2.0f, 5.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const auto& [x, z] : {std::pair{nan, 0.0f}, std::pair{0.0f, nan}, std::pair{inf, 0.0f}, std::pair{0.0f, -inf}})
        EXPECT_TRUE(std::isnan(t.height(x, z))) << x << " " << z;
    // 1e30 does not fit an integer, so the position has to be limited to the grid before it
    // becomes a sample index.
    EXPECT_EQ(t.height(1e30f, -1e30f), 5.0f) << "far away but finite: the edge height";
}

TEST(TerrainTest, MissingFileGivesFlatGroundAndAnError) {
    TempDir dir;
    // Clears messages from earlier tests so that the count below covers this load alone.
    Log::capture().clear();
    kit::setAssetsDir(dir.path().string());
    auto t = sharedTerrain();
    // Set back before the checks, since later tests and the last line here need the game's folder.
    // The flat terrain stays alive through t.
    useGameAssets();
    EXPECT_EQ(Log::capture().count("terrain: cannot read"), 1u);
    EXPECT_EQ(t->minHeight(), t->maxHeight());
    EXPECT_GT(sharedTerrain()->maxHeight(), t->maxHeight());  // the game terrain is back
}

}  // namespace
}  // namespace th::test
