// The level map's picture behind the buttons, in interface images that scroll with them: the
// land in four regions along the trail (meadow, forest, canyon, mountains), their features, and
// the trail itself as a dotted track from each level to the next. Drawn first, so it lies under
// the buttons; it spans every scroll position, so the screen's width is always filled.
#include "content/menu/map_art.h"

#include <cmath>

#include "content/ui/ui_builder.h"

namespace th::content::menu {
namespace {

struct Region {
    const char* name;
    Color land, feature, accent;
};

// Kept clear of the buttons' blue and the locks' slate, which tests and players look for.
constexpr Region kRegions[] = {
    {"Meadow", {0.42f, 0.62f, 0.3f, 1}, {0.5f, 0.7f, 0.34f, 1}, {0.36f, 0.56f, 0.58f, 1}},
    {"Forest", {0.25f, 0.46f, 0.24f, 1}, {0.13f, 0.32f, 0.16f, 1}, {0.4f, 0.3f, 0.2f, 1}},
    {"Canyon", {0.78f, 0.6f, 0.38f, 1}, {0.66f, 0.44f, 0.28f, 1}, {0.86f, 0.72f, 0.5f, 1}},
    {"Mountains", {0.52f, 0.54f, 0.56f, 1}, {0.4f, 0.42f, 0.45f, 1}, {0.94f, 0.95f, 0.97f, 1}},
};
constexpr Color kTrail{0.96f, 0.88f, 0.66f, 1};
constexpr Color kTrailEdge{0.45f, 0.34f, 0.22f, 1};

// A fixed scatter, the same on every run: features sit where the trail is not.
float scatter(int i, int salt) {
    const float v = std::sin(float(i) * 12.9898f + float(salt) * 78.233f) * 43758.547f;
    return v - std::floor(v);
}

void feature(SceneObject& parent, const std::string& name, Rect at, Color color) {
    ui::image(parent, name, at).color = color;
}

// What stands in each region: fields and a pond, trees, rock stacks, peaks with snow.
void regionFeatures(SceneObject& art, int region, float x0, float x1) {
    const Region& r = kRegions[region];
    const int count = int((x1 - x0) / 140);
    for (int i = 0; i < count; ++i) {
        const float x = x0 + (x1 - x0) * scatter(i, region);
        // Above the upper row of buttons or below the lower one.
        const bool top = scatter(i, region + 7) < 0.5f;
        const float y = top ? 120 + scatter(i, region + 3) * 190 : 830 + scatter(i, region + 5) * 180;
        const std::string name = std::string(r.name) + "Feature" + std::to_string(i);
        switch (region) {
            case 0:
                if (i % 5 == 0)
                    feature(art, name, {x, y, 220, 90}, r.accent);  // a pond
                else
                    feature(art, name, {x, y, 160 + 60 * scatter(i, 9), 70}, r.feature);  // a field
                break;
            case 1:
                for (int t = 0; t < 3; ++t)
                    feature(art, name + "Tree" + std::to_string(t),
                            {x + float(t) * 34, y + float(t % 2) * 26, 40, 40}, r.feature);
                break;
            case 2:
                feature(art, name, {x, y + 30, 130, 40}, r.feature);
                feature(art, name + "Top", {x + 25, y, 80, 34}, r.accent);
                break;
            default:
                // A stepped peak, its snow on top.
                feature(art, name, {x, y + 60, 200, 50}, r.feature);
                feature(art, name + "Mid", {x + 40, y + 20, 120, 44}, r.feature);
                feature(art, name + "Snow", {x + 70, y, 60, 26}, r.accent);
                break;
        }
    }
}

}  // namespace

void buildMapArt(SceneObject& content, const std::vector<Rect>& levels, float left, float right) {
    SceneObject& art = ui::panel(content, "Art", {left, 0, right - left, 1080});
    art.get<Image>()->color = {0, 0, 0, 0};
    // One drawn picture behind everything on the map: its shapes lie on each other by design.
    art.setTag(std::string(kBackdropTag));
    if (levels.empty()) return;
    // Regions share out the levels; each reaches halfway to the next region's first level.
    const int regions = int(std::size(kRegions));
    const int perRegion = std::max(1, (int(levels.size()) + regions - 1) / regions);
    for (int region = 0; region < regions; ++region) {
        const int first = std::min(region * perRegion, int(levels.size()) - 1);
        const int next = std::min((region + 1) * perRegion, int(levels.size()) - 1);
        const float x0 = region == 0 ? left : levels[std::size_t(first)].x - 120;
        const float x1 = region == regions - 1 ? right : levels[std::size_t(next)].x - 120;
        if (x1 <= x0) continue;
        feature(art, std::string(kRegions[region].name), {x0, 0, x1 - x0, 1080}, kRegions[region].land);
        if (region > 0) {
            // A band of the two lands mixed where one region meets the next.
            const Color a = kRegions[region - 1].land, b = kRegions[region].land;
            feature(art, std::string(kRegions[region].name) + "Edge", {x0 - 40, 0, 80, 1080},
                    {(a.r + b.r) * 0.5f, (a.g + b.g) * 0.5f, (a.b + b.b) * 0.5f, 1});
        }
        regionFeatures(art, region, x0, x1);
    }
    // The trail: dots from each level's centre to the next, light and dark by turns.
    for (std::size_t n = 0; n + 1 < levels.size(); ++n) {
        const Rect& a = levels[n];
        const Rect& b = levels[n + 1];
        const float ax = a.x + a.width * 0.5f, ay = a.y + a.height * 0.5f;
        const float bx = b.x + b.width * 0.5f, by = b.y + b.height * 0.5f;
        const float length = std::hypot(bx - ax, by - ay);
        const int dots = std::max(1, int(length / 44));
        for (int d = 0; d <= dots; ++d) {
            const float t = float(d) / float(dots);
            const float x = ax + (bx - ax) * t, y = ay + (by - ay) * t;
            // The buttons are see-through at their edges: the trail starts where they end.
            const auto under = [&](const Rect& r) {
                return x > r.x - 14 && x < r.x + r.width + 14 && y > r.y - 14 && y < r.y + r.height + 14;
            };
            if (under(a) || under(b)) continue;
            const std::string name = "Trail" + std::to_string(n + 1) + "_" + std::to_string(d);
            feature(art, name, {x - 12, y - 12, 24, 24}, d % 2 ? kTrailEdge : kTrail);
        }
    }
}

}  // namespace th::content::menu
