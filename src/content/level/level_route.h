// A level's route, kept on the level object: the road from the spawn point through the finish
// and the refuel pads beside it, which the autopilot drives.
#pragma once

#include <memory>
#include <vector>

#include "content/level/level_layout.h"
#include "engine/describe.h"
#include "kit/autopilot.h"

namespace th::content {

// The autopilot's waypoints for a level: the road, with a stop on each refuel pad unless
// skipRefuels (then it drives straight past them).
std::vector<Waypoint> autopilotRoute(const LevelPlan& level, bool skipRefuels, float stopSeconds);

// The plan of the level the scene plays (stored "LevelID", through the level controller's
// level objects), or null when there is none.
const LevelPlan* storedLevelPlan(const PrefsStore& prefs);

class LevelRoute : public Behaviour {
    TH_BEHAVIOUR(LevelRoute)
public:
    static void describe(TypeBuilder<LevelRoute>& b) {
        b.field("level", &LevelRoute::level).field("length", &LevelRoute::length).field("refuelPads", &LevelRoute::refuelPads);
    }

    // Read only.
    int level = 0;
    float length = 0;  // metres from the spawn point to the end of the route
    int refuelPads = 0;

    // Entry index of the layout (level index + 1).
    void setPlan(std::shared_ptr<const LevelLayout> layout, int index);
    const LevelPlan* plan() const;
    // The autopilot's waypoints; skipRefuels drives straight past the pads.
    std::vector<Waypoint> waypoints(bool skipRefuels, float stopSeconds) const;

private:
    std::shared_ptr<const LevelLayout> layout_;
    int index_ = -1;
};

}  // namespace th::content
