// The screen bounds of the casters' shadows.
#include "desktop/shadow_reach.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace th::desktop {
namespace {

struct Clip {
    float x, y, z, w;
};

Clip toClip(const Mat4& m, Vec3 p) {
    return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
            m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
            m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3),
            m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3)};
}

// Points nearer the eye than this (in clip w: metres along the view) are cut off the box.
constexpr float kNearestW = 0.05f;

struct Bounds {
    float x0 = 1, y0 = 1, x1 = -1, y1 = -1;  // normalised device coordinates; empty while x0 > x1
    void add(const Clip& c) {
        const float x = c.x / c.w, y = c.y / c.w;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    bool empty() const { return x0 > x1; }
};

// The box's corners and the points where its edges cross the near cut: what of it the camera
// sees lies inside their bounds (a box is convex, and so is its part in front of the cut).
Bounds boundsOf(const WorldBox& box, const Mat4& viewProjection) {
    std::array<Clip, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[std::size_t(i)] = toClip(viewProjection, {i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                                                          i & 4 ? box.max.z : box.min.z});
    Bounds bounds;
    for (const Clip& c : corners)
        if (c.w >= kNearestW) bounds.add(c);
    for (int i = 0; i < 8; ++i)
        for (int axis : {1, 2, 4}) {
            if (i & axis) continue;  // each edge once, from its lower corner
            const Clip& a = corners[std::size_t(i)];
            const Clip& b = corners[std::size_t(i | axis)];
            if ((a.w < kNearestW) == (b.w < kNearestW)) continue;
            const float t = (kNearestW - a.w) / (b.w - a.w);
            bounds.add({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, kNearestW});
        }
    return bounds;
}

// The caster's box and where sunlight past it meets the ground, down to `floor`: the box
// shifted along the light by as much as its top falls to that depth.
WorldBox swept(const WorldBox& caster, Vec3 toSun, float floor) {
    const float drop = caster.max.y - floor;
    const float along = drop / std::max(toSun.y, 0.05f);
    const float dx = -toSun.x * along, dz = -toSun.z * along;
    return {{std::min(caster.min.x, caster.min.x + dx), std::min(floor, caster.min.y), std::min(caster.min.z, caster.min.z + dz)},
            {std::max(caster.max.x, caster.max.x + dx), caster.max.y, std::max(caster.max.z, caster.max.z + dz)}};
}

// The deepest the shadow may fall: kShadowDrop below the caster, or the lowest ground under
// where it would then fall, if that is higher.
WorldBox reachOf(const WorldBox& caster, Vec3 toSun, const ShadowFloor& floor) {
    const WorldBox deep = swept(caster, toSun, caster.min.y - kShadowDrop);
    const float ground = floor.lowest(deep.min.x, deep.min.z, deep.max.x, deep.max.z);
    return ground > deep.min.y ? swept(caster, toSun, ground) : deep;
}

bool touches(const ShadowReach& a, const ShadowReach& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

}  // namespace

float ShadowFloor::lowest(float x0, float z0, float x1, float z1) const {
    if (!field || field->samples < 2 || field->heights.size() < std::size_t(field->samples) * std::size_t(field->samples))
        return -INFINITY;
    // Sample i sits at origin.x + (i - (samples - 1) / 2) * spacing; one more sample each way
    // covers the cells the corners fall in.
    const float half = 0.5f * float(field->samples - 1);
    const auto index = [&](float world, float centre) { return (world - centre) / field->spacing + half; };
    const int i0 = int(std::floor(index(x0, origin.x))) - 1, i1 = int(std::ceil(index(x1, origin.x))) + 1;
    const int j0 = int(std::floor(index(z0, origin.z))) - 1, j1 = int(std::ceil(index(z1, origin.z))) + 1;
    if (i0 < 0 || j0 < 0 || i1 >= field->samples || j1 >= field->samples) return -INFINITY;
    float lowest = INFINITY;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
            lowest = std::min(lowest, field->heights[std::size_t(j) * std::size_t(field->samples) + std::size_t(i)]);
    return origin.y + lowest;
}

std::vector<ShadowReach> shadowReaches(const std::vector<WorldBox>& casters, Vec3 toSun, const ShadowFloor& floor,
                                       const Mat4& viewProjection, int width, int height) {
    std::vector<ShadowReach> reaches;
    for (const WorldBox& caster : casters) {
        const WorldBox reach = reachOf(caster, toSun, floor);
        const Bounds b = boundsOf(reach, viewProjection);
        if (b.empty() || b.x1 < -1 || b.x0 > 1 || b.y1 < -1 || b.y0 > 1) continue;
        // A pixel wider each way: the bounds of the box, not of the pixels it touches.
        ShadowReach r;
        r.x0 = std::clamp(int(std::floor((b.x0 + 1) * 0.5f * float(width))) - 1, 0, width);
        r.y0 = std::clamp(int(std::floor((b.y0 + 1) * 0.5f * float(height))) - 1, 0, height);
        r.x1 = std::clamp(int(std::ceil((b.x1 + 1) * 0.5f * float(width))) + 1, 0, width);
        r.y1 = std::clamp(int(std::ceil((b.y1 + 1) * 0.5f * float(height))) + 1, 0, height);
        r.world = reach;
        r.highestBottom = caster.min.y;
        if (r.x0 < r.x1 && r.y0 < r.y1) reaches.push_back(r);
    }
    // Merged until no two touch: one rectangle shades its pixels once, and each costs a draw.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < reaches.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < reaches.size() && !merged; ++j) {
                if (!touches(reaches[i], reaches[j])) continue;
                ShadowReach& a = reaches[i];
                const ShadowReach& b = reaches[j];
                a.highestBottom = std::max(a.highestBottom, b.highestBottom);
                a.x0 = std::min(a.x0, b.x0), a.y0 = std::min(a.y0, b.y0), a.x1 = std::max(a.x1, b.x1), a.y1 = std::max(a.y1, b.y1);
                a.world = {{std::min(a.world.min.x, b.world.min.x), std::min(a.world.min.y, b.world.min.y),
                            std::min(a.world.min.z, b.world.min.z)},
                           {std::max(a.world.max.x, b.world.max.x), std::max(a.world.max.y, b.world.max.y),
                            std::max(a.world.max.z, b.world.max.z)}};
                reaches.erase(reaches.begin() + std::ptrdiff_t(j));
                merged = true;
            }
    }
    return reaches;
}

}  // namespace th::desktop
