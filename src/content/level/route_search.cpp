// Route distance searched block by block (see route_search.h).
#include "content/level/route_search.h"

#include <algorithm>
#include <cmath>

#include "content/level/hud_readout.h"
#include "content/level/level_layout.h"

namespace th::content {
namespace {

// HudReadout's search window and lost-track distance: the two search the same points.
constexpr float kSearchBehind = HudReadout::kSearchBehind, kSearchAhead = HudReadout::kSearchAhead;
constexpr float kLostTrack = HudReadout::kLostTrack;
constexpr std::size_t kCursorSteps = 8;  // a window end moved farther (a respawn): binary search

float flatDistanceSquared(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

}  // namespace

void RouteSearch::prepare(const LevelPlan& plan) {
    plan_ = &plan;
    points_ = plan.road.size();
    lastKnown_ = false;
    from_ = to_ = 0;
    blocks_.clear();
    for (std::size_t start = 0; start < points_; start += kBlockPoints) {
        Block b{plan.road[start].x, plan.road[start].z, plan.road[start].x, plan.road[start].z};
        for (std::size_t i = start; i < std::min(start + kBlockPoints, points_); ++i) {
            b.x0 = std::min(b.x0, plan.road[i].x);
            b.x1 = std::max(b.x1, plan.road[i].x);
            b.z0 = std::min(b.z0, plan.road[i].z);
            b.z1 = std::max(b.z1, plan.road[i].z);
        }
        blocks_.push_back(b);
    }
}

float RouteSearch::distanceAlong(const LevelPlan& plan, Vec3 position, float near) {
    const auto& along = plan.roadAlong;
    if (along.empty() || along.size() != plan.road.size()) return 0;
    // Off every scale (or not a place at all): the plain search says what that gives.
    if (!std::isfinite(position.x) || !std::isfinite(position.z) || std::fabs(position.x) > 1e9f ||
        std::fabs(position.z) > 1e9f)
        return HudReadout::distanceAlong(plan, position, near);
    if (&plan != plan_ || plan.road.size() != points_) prepare(plan);
    // The same ends as the plain search's binary searches (the distances only grow): from is the
    // first point not short of near - kSearchBehind, to the first beyond near + kSearchAhead.
    const float low = near - kSearchBehind, high = near + kSearchAhead;
    const std::size_t n = along.size();
    std::size_t from = std::min(from_, n);
    for (std::size_t steps = 0; steps < kCursorSteps && from < n && along[from] < low; ++steps) ++from;
    for (std::size_t steps = 0; steps < kCursorSteps && from > 0 && !(along[from - 1] < low); ++steps) --from;
    if (!((from == n || !(along[from] < low)) && (from == 0 || along[from - 1] < low)))
        from = std::size_t(std::lower_bound(along.begin(), along.end(), low) - along.begin());
    std::size_t to = std::min(to_, n);
    for (std::size_t steps = 0; steps < kCursorSteps && to < n && !(high < along[to]); ++steps) ++to;
    for (std::size_t steps = 0; steps < kCursorSteps && to > 0 && high < along[to - 1]; ++steps) --to;
    if (!((to == n || high < along[to]) && (to == 0 || !(high < along[to - 1]))))
        to = std::size_t(std::upper_bound(along.begin(), along.end(), high) - along.begin());
    from_ = from;
    to_ = to;
    to = std::max(to, std::min(from + 1, along.size()));
    // The plain search keeps the first point of the smallest distance in [from, to): the same as
    // the smallest (distance, index). A block is passed over only when its box is farther than the
    // best so far: every point in it is then strictly farther (float rounding keeps the order of
    // the box's and the points' differences and squares), so it cannot hold the answer.
    float best = 1e30f;
    std::size_t at = from;
    if (lastKnown_ && last_ >= from && last_ < to) {
        const float d = flatDistanceSquared(plan.road[last_], position);
        if (d < best) {
            best = d;
            at = last_;
        }
    }
    for (std::size_t b = from / kBlockPoints; b * kBlockPoints < to; ++b) {
        const Block& box = blocks_[b];
        const float dx = position.x < box.x0 ? box.x0 - position.x : position.x > box.x1 ? position.x - box.x1 : 0.0f;
        const float dz = position.z < box.z0 ? box.z0 - position.z : position.z > box.z1 ? position.z - box.z1 : 0.0f;
        if (dx * dx + dz * dz > best) continue;
        const std::size_t end = std::min(to, (b + 1) * kBlockPoints);
        for (std::size_t i = std::max(from, b * kBlockPoints); i < end; ++i) {
            const float d = flatDistanceSquared(plan.road[i], position);
            if (d < best || (d == best && i < at)) {
                best = d;
                at = i;
            }
        }
    }
    if (best > kLostTrack * kLostTrack) {
        // Far from the last place (a respawn): the nearest point of the whole route, as the plain
        // search finds it.
        best = 1e30f;
        at = 0;
        for (std::size_t i = 0; i < along.size(); ++i) {
            const float d = flatDistanceSquared(plan.road[i], position);
            if (d < best) {
                best = d;
                at = i;
            }
        }
    }
    last_ = at;
    lastKnown_ = true;
    return along[at];
}

}  // namespace th::content
