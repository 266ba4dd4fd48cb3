// Handing the active level's route to the autopilot, and driving on after a respawn.
#include "content/level/route_autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/level/level_route.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "level/input_system.h"
#include "level/level_controller.h"
#include "progress/keys.h"

namespace th::content {
namespace {

// Feeds the active level's waypoints to the autopilot, cut to begin near the truck. Engage checks
// the route first, then sets the input mode, cuts the list and enables the pilot; onUpdate later
// watches the pilot's vehicle and hands over a newly cut route when another truck replaces the one
// remembered. driving_ and hadTruck_ carry that memory between the two. Distances ignore height,
// so slopes do not affect which waypoint counts as nearest.
float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Drops the waypoints before the one nearest to the truck (keeping at least two).
void driveOnFrom(std::vector<Waypoint>& waypoints, Vec3 at) {
    std::size_t nearest = 0;
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < waypoints.size(); ++i)
        if (const float d = flatDistance(waypoints[i].position, at); d < best) best = d, nearest = i;
    // With 10 waypoints and the truck nearest to index 9, min(9, 8) erases eight and leaves the
    // last two. In a list shorter than two the subtraction wraps to a huge number, but nearest is
    // then 0 and nothing is erased.
    waypoints.erase(waypoints.begin(), waypoints.begin() + std::ptrdiff_t(std::min(nearest, waypoints.size() - 2)));
}

}  // namespace

LevelRoute* RouteAutopilot::activeRoute() const {
    LevelController* lc = LevelController::instance.get();
    const int level = prefs().getInt(keys::LevelID.name);
    // LevelID counts from 1 and Levelobj from 0, so level 3 reads index 2; the range is checked
    // before the index is formed.
    if (!lc || level < 1 || std::size_t(level) > lc->Levelobj.size()) return nullptr;
    SceneObject* content = lc->Levelobj[std::size_t(level - 1)].get();
    SceneObject* route = content && content->activeInHierarchy() ? content->child("Route") : nullptr;
    return route ? route->get<LevelRoute>() : nullptr;
}

void RouteAutopilot::Engage(bool on) {
    Autopilot* pilot = autopilot.get();
    if (!pilot) {
        Log::warning("RouteAutopilot: no autopilot wired");
        return;
    }
    if (!on) {
        pilot->setEnabled(false);
        engaged = false;
        return;
    }
    LevelRoute* route = activeRoute();
    std::vector<Waypoint> waypoints = route ? route->waypoints(skipRefuels, refuelStopSeconds) : std::vector<Waypoint>{};
    // Tested before the input mode, the remembered truck or the pilot is touched, so a refused
    // call changes none of them.
    if (waypoints.size() < 2) {
        Log::warning("RouteAutopilot: no route for level " + std::to_string(prefs().getInt(keys::LevelID.name)));
        return;
    }
    if (InputSystem* input = InputSystem::mee.get()) {
        input->controllType = InputType::Keyboard;
        if (SceneObject* touch = input->mobileControlls.get()) touch->setActive(false);
    } else {
        Log::warning("RouteAutopilot: no driving input to hand over to");
    }
    // Handed over mid-run: drive on from where the truck is.
    if (VehicleController* truck = runtime().findObjectOfType<VehicleController>()) {
        driveOnFrom(waypoints, truck->object().transform().position());
        driving_ = truck->ref<VehicleController>();
        hadTruck_ = true;
    } else {
        // With no truck yet, the first one to appear counts as a start, not a respawn, and keeps
        // the whole route.
        driving_ = {};
        hadTruck_ = false;
    }
    pilot->setRoute(std::move(waypoints));
    pilot->setEnabled(true);
    engaged = true;
    Log::info("RouteAutopilot: driving level " + std::to_string(route->level) +
              (skipRefuels ? " past the refuel pads" : ""));
}

void RouteAutopilot::onUpdate() {
    if (!engaged) return;
    Autopilot* pilot = autopilot.get();
    VehicleController* truck = pilot ? pilot->vehicle.get() : nullptr;
    if (!truck || truck == driving_.get()) return;
    // Read before hadTruck_ is set below, or the first truck would pass for a respawn.
    const bool respawned = hadTruck_;
    driving_ = truck->ref<VehicleController>();
    hadTruck_ = true;
    if (!respawned) return;
    // A new truck at a save point: drive on from the route point nearest to it.
    LevelRoute* route = activeRoute();
    if (!route) return;
    // Built afresh because the list given to the pilot was already cut, and the new truck may
    // stand before that cut.
    std::vector<Waypoint> waypoints = route->waypoints(skipRefuels, refuelStopSeconds);
    driveOnFrom(waypoints, truck->object().transform().position());
    Log::info("RouteAutopilot: a new truck; driving on from there");
    pilot->setRoute(std::move(waypoints));
}

}  // namespace th::content
