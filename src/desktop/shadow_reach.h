// Where on the screen the sun's shadows of a few casters can fall: each caster's box swept
// along the sunlight down to the ground below it, the part of that in front of the camera
// bounded on the screen, and overlapping bounds merged. The ground is shaded with the shadow
// map only inside these rectangles when the rest of the frame has no shadow to show.
#pragma once

#include <vector>

#include "desktop/gl_math.h"
#include "engine/render.h"

namespace th::desktop {

struct WorldBox {
    Vec3 min, max;
    bool overlaps(Vec3 otherMin, Vec3 otherMax) const {
        return min.x <= otherMax.x && otherMin.x <= max.x && min.y <= otherMax.y && otherMin.y <= max.y &&
               min.z <= otherMax.z && otherMin.z <= max.z;
    }
};

struct ShadowReach {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels, x0 and y0 inclusive, from the bottom left
    WorldBox world;                       // what the shadows inside may fall on
    float highestBottom = 0;              // of its casters' boxes: what lies under it receives
};

// Where a shadow can land: the ground grid, if there is one, whose lowest point under a stretch
// bounds how far the shadow falls there; without one, anything up to kShadowDrop below the
// caster.
struct ShadowFloor {
    const HeightfieldData* field = nullptr;
    Vec3 origin;  // the grid's centre in the world
    // The lowest ground height over x0..x1, z0..z1, or below: -infinity off the grid or without one.
    float lowest(float x0, float z0, float x1, float z1) const;
};
inline constexpr float kShadowDrop = 3.0f;

// The screen rectangles (width x height pixels) of the casters' shadows; toSun points at the
// sun and must rise above the horizon. Rectangles that overlap are merged into one.
std::vector<ShadowReach> shadowReaches(const std::vector<WorldBox>& casters, Vec3 toSun, const ShadowFloor& floor,
                                       const Mat4& viewProjection, int width, int height);

}  // namespace th::desktop
