// The time gap to the ghost (see ghost_gap.h).
#include "content/level/ghost_gap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "content/level/hud_readout.h"
#include "content/level/level_route.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "level/level_controller.h"
#include "progress/keys.h"

namespace th::content {

std::vector<float> GhostGap::framesAlong(const LevelPlan& plan, const GhostRun& run) {
    std::vector<float> out;
    out.reserve(run.frames.size());
    float reached = 0, last = 0;
    RouteSearch search;
    for (const GhostFrame& frame : run.frames) {
        last = search.distanceAlong(plan, frame.position, last);
        reached = std::max(reached, last);
        out.push_back(reached);
    }
    return out;
}

namespace {

// Seconds at which frames reaching framesAlong first reached distance, given first, the first
// frame at or past it (framesAlong.size() when none is).
float secondsAt(const std::vector<float>& framesAlong, float stepSeconds, float distance, std::size_t first) {
    if (first == framesAlong.size()) return float(framesAlong.size() - 1) * stepSeconds;
    const std::size_t i = first;
    if (i == 0) return 0;
    // Between frame i - 1 (short of the distance) and frame i (at or past it).
    const float before = framesAlong[i - 1], after = framesAlong[i];
    const float share = after > before ? (distance - before) / (after - before) : 1.0f;
    return (float(i - 1) + share) * stepSeconds;
}

constexpr std::size_t kCursorSteps = 16;  // farther than this (a respawn): a binary search

}  // namespace

float GhostGap::secondsToReach(const std::vector<float>& framesAlong, float stepSeconds, float distance) {
    if (framesAlong.empty()) return 0;
    const auto first = std::lower_bound(framesAlong.begin(), framesAlong.end(), distance);
    return secondsAt(framesAlong, stepSeconds, distance, std::size_t(first - framesAlong.begin()));
}

float GhostGap::secondsToReach(const std::vector<float>& framesAlong, float stepSeconds, float distance,
                               std::size_t& cursor) {
    if (framesAlong.empty()) return 0;
    // The same frame as the binary search (framesAlong never falls): every frame before the
    // answer is short of the distance, the answer is not.
    const std::size_t n = framesAlong.size();
    std::size_t i = std::min(cursor, n);
    std::size_t steps = 0;
    while (i < n && framesAlong[i] < distance && steps++ < kCursorSteps) ++i;
    while (i > 0 && !(framesAlong[i - 1] < distance) && steps++ < kCursorSteps) --i;
    const bool found = (i == n || !(framesAlong[i] < distance)) && (i == 0 || framesAlong[i - 1] < distance);
    if (!found) i = std::size_t(std::lower_bound(framesAlong.begin(), framesAlong.end(), distance) - framesAlong.begin());
    cursor = i;
    return secondsAt(framesAlong, stepSeconds, distance, i);
}

void GhostGap::onStart() {
    plan_ = storedLevelPlan(prefs());
}

void GhostGap::onLateUpdate() {
    const GhostPlayback* ghost = playback.get();
    const SceneObject* body = ghost ? ghost->body.get() : nullptr;
    const GhostRun* run = ghost && ghost->loaded ? ghost->ghost() : nullptr;
    const bool visible = run && plan_ && body && body->activeInHierarchy();
    show(visible);
    if (!visible) return;
    if (run != prepared_) {
        framesAlong_ = framesAlong(*plan_, *run);
        prepared_ = run;
        reachCursor_ = 0;
        arrived_ = false;
    }
    if (!truck_)
        if (VehicleController* found = runtime().findObjectOfType<VehicleController>())
            truck_ = found->ref<VehicleController>();
    const VehicleController* truck = truck_.get();
    if (!truck || arrived_ || framesAlong_.empty()) return;
    along = search_.distanceAlong(*plan_, truck->object().transform().position(), along);
    // Past the ghost's last distance (its finish) the gap is the difference of the two runs.
    const float ghostEnd = framesAlong_.back();
    if (along >= ghostEnd) {
        along = ghostEnd;
        arrived_ = true;
    }
    const float stepSeconds = float(run->stepMicros) / 1e6f;
    showGap(ghost->ghostSeconds() - secondsToReach(framesAlong_, stepSeconds, along, reachCursor_));
}

void GhostGap::show(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    if (Text* t = text.get()) t->object().setActive(shown);
}

void GhostGap::showGap(float seconds) {
    gapSeconds = seconds;
    const int tenths = int(std::lround(seconds * 10));
    if (tenths == shownTenths_) return;
    shownTenths_ = tenths;
    Text* t = text.get();
    if (!t) return;
    char value[32];
    const int whole = std::abs(tenths);
    std::snprintf(value, sizeof value, "%s%d.%d s",
                  tenths < 0   ? "-"
                  : tenths > 0 ? "+"
                               : "",
                  whole / 10, whole % 10);
    t->text.assign(value);  // keeps the text's buffer when the new value fits
    t->color = tenths < 0 ? kAhead : tenths > 0 ? kBehind : kLevel;
}

}  // namespace th::content
