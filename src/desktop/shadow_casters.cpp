// The kept shadow map's placement and its casters' bookkeeping.
#include "desktop/shadow_casters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace th::desktop {

// Decides where the kept shadow map lies and which casters may stay drawn in it. The placement is
// fitted around the view with a margin and holds until the view leaves that margin or the light,
// map size or distance changes. The tracker counts how long each caster has stood still: isKept is
// asked for the frame's casters first, then endFrame tells whether the kept map is out of date.
bool ShadowPlacement::update(const View& view) {
    // The sphere around the slice of the view frustum within `distance`: its size does not
    // change as the camera turns. Its centre sits on the view axis as far from the eye as from
    // the far corners, at most at the far end.
    const float tanY = std::tan(view.fovY * kPi / 360.0f), tanX = tanY * view.aspect;
    const float d = view.distance;
    const float side2 = d * d * (tanX * tanX + tanY * tanY);
    // With d = 100 and both tangents 0.5, side2 is 5000 and along is 75, which is also the
    // distance to the far corners.
    const float along = std::min(d, (d * d + side2) / (2 * d));
    const float radius = std::sqrt(std::max(along * along, (d - along) * (d - along) + side2));
    // The up vector must not be parallel to the light, so a nearly overhead sun takes z instead.
    const Vec3 lightUp = std::fabs(view.toSun.y) > 0.95f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    const Mat4 lightView = viewFrom({0, 0, 0}, -view.toSun, lightUp);
    const Vec3 c = lightView.transformPoint(view.eye + normalized(view.forward) * along);

    const float wander = radius * kMargin;
    const bool sameLight = placed_ && view.toSun.x == toSun_.x && view.toSun.y == toSun_.y && view.toSun.z == toSun_.z &&
                           view.mapSize == mapSize_ && view.distance == distance_;
    if (sameLight && std::fabs(c.x - centre_.x) <= wander && std::fabs(c.y - centre_.y) <= wander &&
        std::fabs(c.z - centre_.z) <= wander)
        return false;

    placed_ = true;
    toSun_ = view.toSun;
    mapSize_ = std::max(view.mapSize, 1);
    distance_ = view.distance;
    // The margin lets the centre drift by wander on each axis before the map must be drawn again.
    radius_ = radius + wander;
    const float texel = 2 * radius_ / float(mapSize_);
    // Snapped to whole texels so shadow edges do not crawl when the map moves; depth has no such
    // grid.
    centre_ = {std::floor(c.x / texel) * texel, std::floor(c.y / texel) * texel, c.z};
    // Depth: from well towards the sun (casters outside the view still shade it) to the far side.
    constexpr float kTowardsSun = 120.0f;
    // The light looks down its negative z, hence the signs.
    const float nearZ = -centre_.z - radius_ - kTowardsSun, farZ = -centre_.z + radius_;
    depthRange_ = farZ - nearZ;
    unkeptDepthRange_ = 2 * radius + kTowardsSun;
    Mat4 p;
    p.at(0, 0) = 1 / radius_;
    p.at(0, 3) = -centre_.x / radius_;
    p.at(1, 1) = 1 / radius_;
    p.at(1, 3) = -centre_.y / radius_;
    p.at(2, 2) = -2 / (farZ - nearZ);
    p.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    lightViewProjection_ = p * lightView;
    return true;
}

ShadowPlacement::Rect ShadowPlacement::texelsOf(Vec3 min, Vec3 max) const {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p = lightViewProjection_.transformPoint(
            {corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z});
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // NaN loses each comparison, so the starting values stay inverted.
    if (!(x0 <= x1 && y0 <= y1)) return {};  // a box with no numbers in it covers nothing
    const float half = 0.5f * float(mapSize_), size = float(mapSize_);
    const auto clampTexel = [&](float t) { return int(std::clamp(t, 0.0f, size)); };
    Rect r;
    // One spare texel on each side: in a 1024 map, x from 0.1 to 0.2 gives 562 to 616.
    r.x0 = clampTexel(std::floor(x0 * half + half) - 1);
    r.y0 = clampTexel(std::floor(y0 * half + half) - 1);
    r.x1 = clampTexel(std::ceil(x1 * half + half) + 1);
    r.y1 = clampTexel(std::ceil(y1 * half + half) + 1);
    return r;
}

bool ShadowCasterTracker::isKept(const void* source, const void* mesh, const Mat4& model) {
    auto [it, fresh] = casters_.try_emplace(source);
    Caster& c = it->second;
    // A caster that missed a frame counts as moved.
    const bool same = !fresh && c.seen + 1 == frame_ && c.mesh == mesh && std::memcmp(c.model.m, model.m, sizeof model.m) == 0;
    if (same) {
        c.stillFrames = std::min(c.stillFrames + 1, kStillFrames);
    } else {
        // The map still holds its shadow at the old place.
        if (c.kept) stale_ = true;
        c.kept = false;
        c.stillFrames = 0;
        c.mesh = mesh;
        c.model = model;
    }
    c.seen = frame_;
    return c.kept;
}

bool ShadowCasterTracker::endFrame() {
    for (auto it = casters_.begin(); it != casters_.end();) {
        if (it->second.seen == frame_) {
            ++it;
            continue;
        }
        // A kept caster that is gone leaves its shadow behind in the map.
        if (it->second.kept) stale_ = true;
        it = casters_.erase(it);
    }
    const bool stale = stale_;
    // Staleness is reported once, so the caller must act on it.
    stale_ = false;
    return stale;
}

void ShadowCasterTracker::clearKept() {
    // The still counts survive, so resting casters can be marked again at once.
    for (auto& [source, caster] : casters_) caster.kept = false;
}

bool ShadowCasterTracker::isStill(const void* source) const {
    const auto it = casters_.find(source);
    return it != casters_.end() && it->second.stillFrames >= kStillFrames;
}

void ShadowCasterTracker::markKept(const void* source) {
    if (const auto it = casters_.find(source); it != casters_.end()) it->second.kept = true;
}

}  // namespace th::desktop
