// The level's look in a real X server: the sun's shadow has a soft edge at Medium quality (and
// is there at Low), and the ground shows its surfaces (grass, bare dirt, rock) in their own colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "desktop/window_game.h"
#include "desktop/x_server.h"

namespace th::test {
namespace {

bool grass(const Rgb& c) { return c.g > c.r * 1.15 && c.g > c.b * 1.4; }
bool dirt(const Rgb& c) { return c.r > c.g * 1.08 && c.g > c.b * 1.1 && c.r > c.b * 1.3 && c.luminance() < 200; }
// Nearly grey and not dark (the regions are below the horizon: no sky).
bool rock(const Rgb& c) { return std::fabs(c.r - c.g) < 14 && std::fabs(c.g - c.b) < 18 && c.luminance() > 80; }

// How many pixels the steepest shadow edge in a row takes to go from lit to shadowed: the step
// between the two sides divided by the steepest change from one pixel to the next. A hard edge
// gives about 1; 0 when the row has no clear edge.
double edgeWidth(const Picture& p, int y, int x0, int x1) {
    std::vector<double> l;
    for (int x = x0; x < x1; ++x) l.push_back((p.at(x, y).luminance() + p.at(x, y + 1).luminance()) * 0.5);
    const int n = int(l.size());
    int best = -1;
    double bestStep = 0;
    for (int x = 20; x + 20 < n; ++x)
        if (const double step = std::fabs(l[std::size_t(x - 12)] - l[std::size_t(x + 12)]); step > bestStep) {
            bestStep = step;
            best = x;
        }
    if (best < 0) return 0;
    double a = 0, b = 0;
    for (int k = 12; k < 20; ++k) {
        a += l[std::size_t(best - k)] / 8;
        b += l[std::size_t(best + k)] / 8;
    }
    if (std::fabs(a - b) < 25) return 0;
    double steepest = 0;
    for (int x = best - 12; x < best + 12; ++x) steepest = std::max(steepest, std::fabs(l[std::size_t(x + 1)] - l[std::size_t(x)]));
    return std::fabs(a - b) / std::max(steepest, 1.0);
}

class WindowRender : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testDisplay().ready()) << testDisplay().error(); }
    TempDir dir;
};

TEST_F(WindowRender, ShadowEdgeIsSoftAndGroundShowsItsSurfaces) {
    // Level 1 at Medium: the truck at the start, its shadow on the ground behind it to the
    // left; then on a hilltop where grass gives way to bare dirt and a rocky outcrop ahead.
    const WindowRun r = runWindowScript(dir, dir.file("store.sqlite"),
                                        {"advance 0.5", "dialog no", "prefs set-int Quality 1", "scene load MainLevel",
                                         "advance 1.5", "screenshot {shot}", "teleport Truck0 -5 18 -91", "advance 2",
                                         "screenshot {shot}", "prefs set-int Quality 0", "scene load MainLevel", "advance 1.5",
                                         "screenshot {shot}"});
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    ASSERT_EQ(r.shots.size(), 3u);
    const Picture& start = r.shots[0];
    ASSERT_EQ(start.width(), 1280);

    std::vector<double> widths;
    for (int y = int(0.62 * 720); y < int(0.8 * 720); y += 3)
        if (const double w = edgeWidth(start, y, int(0.3 * 1280), int(0.5 * 1280)); w > 0) widths.push_back(w);
    ASSERT_GE(widths.size(), 5u) << "no shadow edge found behind the truck";
    std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2), widths.end());
    EXPECT_GE(widths[widths.size() / 2], 3.0) << "the shadow's edge steps from lit to dark";
    std::cout << "shadow edge width " << widths[widths.size() / 2] << " pixels (median of " << widths.size() << " rows)\n";

    // The ground below the horizon, left of the driving buttons.
    const Picture& hilltop = r.shots[1];
    EXPECT_GT(hilltop.fraction(0, 0.35, 0.75, 0.72, grass), 0.03) << "grass";
    EXPECT_GT(hilltop.fraction(0, 0.35, 0.75, 0.72, dirt), 0.03) << "dirt";
    EXPECT_GT(hilltop.fraction(0, 0.35, 0.75, 0.72, rock), 0.02) << "rock";

    // At Low the ground is shaded with the shadow map only where the truck's shadow can fall:
    // the shadow is there all the same, on the road left of the truck's rear, which is as lit
    // as the road to its right without it.
    const Picture& low = r.shots[2];
    const auto meanLuminance = [&](int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += low.at(x, y).luminance();
        return sum / double((x1 - x0) * (y1 - y0));
    };
    const double shaded = meanLuminance(460, 580, 540, 640), open = meanLuminance(760, 560, 840, 640);
    EXPECT_LT(shaded, open * 0.7) << "no shadow beside the truck at Low";
}

}  // namespace
}  // namespace th::test
