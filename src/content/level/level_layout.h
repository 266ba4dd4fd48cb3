// The level design read from assets/levels.json: for each level a route along the terrain's
// roads, and where its pick-ups, refuel pads, save points, fail areas and finish stand.
//
// The file names places by distance: a route is a list of road legs (a road of the terrain
// and two distances along it), and everything on a level is placed at a distance along that
// route. Resolving against the terrain turns it into world positions, so a change of the
// terrain's roads moves the levels with them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace th {
class Terrain;
}

namespace th::content {

// A placed box: centre, heading about +y in degrees (0 faces +z) and half extents in its frame.
struct PlacedBox {
    std::string name;
    Vec3 center;
    float yaw = 0;
    Vec3 halfExtents{1, 1, 1};
};

struct CoinPlan {
    Vec3 position;
    int score = 10;
};

// A refuel pad beside the road; the autopilot leaves the road for it and stops on it.
struct RefuelPlan {
    PlacedBox pad;
    float along = 0;  // route distance of the pad
};

struct SavePointPlan {
    PlacedBox trigger;  // across the road
    Vec3 respawnAt;     // where a respawned truck's origin goes (above the road)
    float yaw = 0;      // heading of the road there
    float along = 0;    // route distance
};

struct LevelPlan {
    int number = 0;
    // The route on the road's centre line, every few metres, from the spawn point to the end.
    std::vector<Vec3> road;
    std::vector<float> roadAlong;  // route distance of each road point
    float length = 0;
    std::vector<CoinPlan> coins;
    std::vector<RefuelPlan> refuels;
    std::vector<SavePointPlan> savePoints;
    std::vector<PlacedBox> failAreas;
    PlacedBox finish;
    int award = 100;  // coins the finish pays
};

struct AutopilotPlan {
    float cruiseKmh = 40;
    float refuelStopSeconds = 1;
};

struct LevelLayout {
    Vec3 spawnAt;  // the truck's origin at the start of every level
    float spawnYaw = 0;
    AutopilotPlan autopilot;
    std::vector<LevelPlan> levels;  // entry n - 1 is level n
};

// Fixed shapes of the level furniture (metres).
struct LevelFurniture {
    static constexpr float kCoinRadius = 1.5f;
    static constexpr float kCoinHeight = 1.0f;  // above the road
    static constexpr float kPadOffset = 6.5f;   // pad centre from the road's centre line
    static constexpr float kDetourHalf = 18.0f;  // route metres before and after a pad where the detour leaves and rejoins
    static constexpr float kFinishRunout = 12.0f;  // the route runs on this far past the finish
    static constexpr float kRespawnLift = 1.6f;  // respawn height above the road: the tallest truck's spawn height
};

// Parses and resolves the design; nullopt and the first problem (with its place in the file)
// in error when it cannot: bad JSON, an unknown road, a distance off a road or off the route,
// legs that do not meet, something in reach of the spawn point.
std::optional<LevelLayout> parseLevelLayout(const std::string& jsonText, const Terrain& terrain,
                                            float spawnHeight, std::string* error = nullptr);

// The game's layout from assetPath("levels.json") on the shared terrain, read once. A missing or
// bad file is an error line and gives a layout without levels, so the scene still loads.
std::shared_ptr<const LevelLayout> levelLayout();

// Position on the road's centre line and heading at a route distance (clamped to the route).
struct RoutePoint {
    Vec3 position;
    float yaw = 0;
};
RoutePoint pointAlong(const LevelPlan& level, float along);

}  // namespace th::content
