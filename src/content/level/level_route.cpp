// The route kept on a level object, and the autopilot's waypoints along it.
#include "content/level/level_route.h"

#include "engine/prefs_store.h"
#include "level/level_controller.h"
#include "progress/keys.h"

namespace th::content {

// Walks the road points and the pads together in one pass, so level.refuels must be in ascending
// route distance; a pad listed out of order would get its detour too late.
std::vector<Waypoint> autopilotRoute(const LevelPlan& level, bool skipRefuels, float stopSeconds) {
    std::vector<Waypoint> out;
    std::size_t next = 0;  // the next pad in route order
    const float half = LevelFurniture::kDetourHalf;
    for (std::size_t i = 0; i < level.road.size(); ++i) {
        // With a pad at 100 m, the first road point past 82 m starts the detour; that point and
        // the following ones up to 118 m are dropped, so the truck is not sent back to them after
        // rejoining.
        if (!skipRefuels && next < level.refuels.size() && level.roadAlong[i] > level.refuels[next].along - half) {
            // Leave the road, stop on the pad, rejoin: the road points in between are left out.
            const RefuelPlan& pad = level.refuels[next++];
            // pointAlong clamps to the route, so a pad less than 18 m from the start leaves from
            // the first point.
            out.push_back({pointAlong(level, pad.along - half).position});
            out.push_back({pad.pad.center, true, stopSeconds});
            out.push_back({pointAlong(level, pad.along + half).position});
            while (i + 1 < level.road.size() && level.roadAlong[i + 1] <= pad.along + half) ++i;
            continue;
        }
        out.push_back({level.road[i]});
    }
    return out;
}

// The public fields are copies for display; with a null layout or an index out of range they
// become 0.
void LevelRoute::setPlan(std::shared_ptr<const LevelLayout> layout, int index) {
    layout_ = std::move(layout);
    index_ = index;
    const LevelPlan* p = plan();
    level = p ? p->number : 0;
    length = p ? p->length : 0;
    refuelPads = p ? int(p->refuels.size()) : 0;
}

const LevelPlan* LevelRoute::plan() const {
    if (!layout_ || index_ < 0 || std::size_t(index_) >= layout_->levels.size()) return nullptr;
    // Points into the shared layout, so it stays valid only while something holds that layout.
    return &layout_->levels[std::size_t(index_)];
}

std::vector<Waypoint> LevelRoute::waypoints(bool skipRefuels, float stopSeconds) const {
    const LevelPlan* p = plan();
    return p ? autopilotRoute(*p, skipRefuels, stopSeconds) : std::vector<Waypoint>{};
}

const LevelPlan* storedLevelPlan(const PrefsStore& prefs) {
    const int level = prefs.getInt(keys::LevelID.name);
    LevelController* lc = LevelController::instance.get();
    // LevelID counts from 1, so 0 means no level and level 3 is Levelobj[2].
    if (!lc || level < 1 || std::size_t(level) > lc->Levelobj.size()) return nullptr;
    SceneObject* content = lc->Levelobj[std::size_t(level - 1)].get();
    SceneObject* route = content ? content->child("Route") : nullptr;
    const LevelRoute* r = route ? route->get<LevelRoute>() : nullptr;
    return r ? r->plan() : nullptr;
}

}  // namespace th::content
