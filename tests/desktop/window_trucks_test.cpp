// The garage's ten trucks in a real X server: each truck's painted silhouette, scaled to its own
// bounding box, differs from every other truck's, so the trucks differ in shape, not just size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/window_game.h"
#include "desktop/x_server.h"

namespace th::test {
namespace {

// The red of colour 0 under the garage's light: bright or shaded, never grey, gold or blue.
bool paintRed(const Rgb& c) { return c.r > 60 && c.r > c.g * 2.2 && c.r > c.b * 2.2; }

// The painted pixels of the stand's region on a grid over their own bounding box: cell i is
// true when most of its pixels are paint. Empty when nothing painted shows.
constexpr int kColumns = 32, kRows = 16;
std::vector<bool> silhouette(const Picture& p) {
    // The stand, clear of the colour buttons, the name, the stats card and the price.
    const int x0 = int(p.width() * 0.15), x1 = int(p.width() * 0.78);
    const int y0 = int(p.height() * 0.2), y1 = int(p.height() * 0.74);
    int left = x1, right = x0, top = y1, bottom = y0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (paintRed(p.at(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right - left < kColumns || bottom - top < kRows) return {};
    std::vector<bool> cells(kColumns * kRows);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const int cx0 = left + (right - left) * column / kColumns,
                      cx1 = left + (right - left) * (column + 1) / kColumns;
            const int cy0 = top + (bottom - top) * row / kRows,
                      cy1 = top + (bottom - top) * (row + 1) / kRows;
            int painted = 0, all = 0;
            for (int y = cy0; y < std::max(cy1, cy0 + 1); ++y)
                for (int x = cx0; x < std::max(cx1, cx0 + 1); ++x) {
                    painted += paintRed(p.at(x, y)) ? 1 : 0;
                    ++all;
                }
            cells[std::size_t(row * kColumns + column)] = painted * 2 > all;
        }
    return cells;
}

double differingShare(const std::vector<bool>& a, const std::vector<bool>& b) {
    int differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i] ? 1 : 0;
    return double(differ) / double(a.size());
}

TEST(WindowTrucks, TheTenTrucksDifferInTheShapeOfTheirPaintedSilhouette) {
    ASSERT_TRUE(testDisplay().ready()) << testDisplay().error();
    TempDir dir;
    // Side on and held still, every truck in colour 0 (red).
    std::vector<std::string> lines{"advance 0.5", "dialog no"};
    for (int n = 0; n < 10; ++n) lines.push_back("prefs set-int TruckColor" + std::to_string(n) + " 0");
    lines.insert(lines.end(), {"set Turntable degreesPerSecond 0", "set Turntable heading 90",
                               "press Menu/LevelMap/Level1", "frames 3", "screenshot {shot}"});
    for (int n = 1; n < 10; ++n)
        lines.insert(lines.end(), {"press Menu/Garage/Next", "frames 3", "screenshot {shot}"});
    const WindowRun r = runWindowScript(dir, dir.file("store.sqlite"), lines);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    ASSERT_EQ(r.shots.size(), 10u) << r.run.output;
    std::vector<std::vector<bool>> shapes;
    for (std::size_t n = 0; n < r.shots.size(); ++n) {
        shapes.push_back(silhouette(r.shots[n]));
        ASSERT_FALSE(shapes.back().empty()) << "truck " << n << " shows no paint";
    }
    // Scaled to its own box a silhouette cannot differ by size alone; a tenth of the grid apart
    // is a different outline (a bed, a cab over the axle, a box body, an open frame).
    double closest = 1;
    for (std::size_t a = 0; a < shapes.size(); ++a)
        for (std::size_t b = a + 1; b < shapes.size(); ++b) {
            const double share = differingShare(shapes[a], shapes[b]);
            closest = std::min(closest, share);
            EXPECT_GT(share, 0.1) << "trucks " << a << " and " << b;
        }
    RecordProperty("closest_pair_share", std::to_string(closest));
}

}  // namespace
}  // namespace th::test
