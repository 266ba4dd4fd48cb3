// The ghost of the best run in a real X server: a ghost file beside the store puts a pale
// truck on the road ahead and the time gap under the timer; switched off, the same
// frame shows the bare road and no gap.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "content/level/level_layout.h"
#include "desktop/window_game.h"
#include "desktop/x_server.h"
#include "kit/assets.h"
#include "level/ghost_file.h"

namespace th::test {
namespace {

double channelGap(const Rgb& a, const Rgb& b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

struct Difference {
    double share = 0;           // of the region's pixels that differ clearly
    Rgb withMean, withoutMean;  // the differing pixels in each picture
};

Difference differenceIn(const Picture& with, const Picture& without, double x0, double y0, double x1,
                        double y1) {
    Difference d;
    int count = 0, all = 0;
    for (int y = int(y0 * with.height()); y < int(y1 * with.height()); ++y)
        for (int x = int(x0 * with.width()); x < int(x1 * with.width()); ++x, ++all) {
            const Rgb a = with.at(x, y), b = without.at(x, y);
            if (channelGap(a, b) < 40) continue;
            ++count;
            d.withMean = {d.withMean.r + a.r, d.withMean.g + a.g, d.withMean.b + a.b};
            d.withoutMean = {d.withoutMean.r + b.r, d.withoutMean.g + b.g, d.withoutMean.b + b.b};
        }
    if (count) {
        d.withMean = {d.withMean.r / count, d.withMean.g / count, d.withMean.b / count};
        d.withoutMean = {d.withoutMean.r / count, d.withoutMean.g / count, d.withoutMean.b / count};
    }
    d.share = all ? double(count) / all : 0;
    return d;
}

bool gapRed(const Rgb& c) { return c.r > 180 && c.r > c.g + 80 && c.r > c.b + 80; }

TEST(WindowGhost, TheGhostStandsSeeThroughOnTheRoadAndTheSettingTakesItAway) {
    ASSERT_TRUE(testDisplay().ready()) << testDisplay().error();
    TempDir dir;
    // A ghost of level 1 and truck 0 parked on the road 14 m ahead of the start, for ten seconds.
    kit::setAssetsDir(TRAILHAUL_SOURCE_DIR "/assets");
    const content::RoutePoint parked = content::pointAlong(content::levelLayout()->levels.at(0), 14);
    GhostRun ghost;
    ghost.level = 1;
    ghost.truck = 0;
    ghost.runMillis = 10'000;
    ghost.wheelCount = 0;
    ghost.frames.assign(500, {parked.position + Vec3{0, 0.9f, 0}, Quat::euler(0, parked.yaw, 0), {}});
    std::filesystem::create_directories(dir.path() / "ghosts");
    std::ofstream(dir.file("ghosts/level-1-truck-0.ghost"), std::ios::binary) << encodeGhost(ghost);

    const WindowRun r = runWindowScript(
        dir, dir.file("store.sqlite"),
        {"advance 0.5", "dialog no", "prefs set-int LevelID 1", "prefs set-int TruckID 0",
         "scene load MainLevel", "advance 1.5", "screenshot {shot}", "prefs set-int GhostOff 3",
         "scene load MainLevel", "advance 1.5", "screenshot {shot}"});
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    ASSERT_EQ(r.shots.size(), 2u) << r.run.output;
    const Picture &with = r.shots[0], &without = r.shots[1];

    // Ahead of the player's truck, above it on the screen: the ghost tints the road pale blue.
    const Difference ahead = differenceIn(with, without, 0.42, 0.33, 0.58, 0.48);
    EXPECT_GT(ahead.share, 0.1);
    EXPECT_GT(ahead.withMean.b - ahead.withMean.r, ahead.withoutMean.b - ahead.withoutMean.r + 15);
    // Elsewhere on the road the two frames agree: the player's own truck, its shadow and the road
    // beside it. (The scenery is drawn afresh at each load: it is not compared.)
    EXPECT_LT(differenceIn(with, without, 0.25, 0.5, 0.75, 0.95).share, 0.01);
    // The gap under the timer: red (the player stands while the ghost is already on), only with it.
    EXPECT_GT(with.fraction(0.43, 0.105, 0.57, 0.15, gapRed), 0.02);
    EXPECT_EQ(without.fraction(0.43, 0.105, 0.57, 0.15, gapRed), 0.0);
}

}  // namespace
}  // namespace th::test
