// The autopilot: drives an S-shaped road of the game terrain to its end through the keyboard
// axes, stops where asked, backs out when stuck, and notices a reverse toggle it did not set.
#include "kit/autopilot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/collider.h"
#include "kit_scene.h"

namespace th::test {
namespace {

// Every fifth centre-line sample of a road (about ten metres apart) from first to last.
std::vector<Waypoint> roadRoute(const std::string& name, std::size_t first, std::size_t last) {
    // The route holds samples first, first + 5 and so on, so last itself is a waypoint only if it
    // lies a multiple of five past first. Samples 10 to 228 give 10, 15 ... 225, which is 44
    // waypoints. The second test in the loop cuts the route short where the road has fewer samples
    // than asked for.
    const auto& line = sharedTerrain()->road(name)->centreLine;
    std::vector<Waypoint> route;
    for (std::size_t i = first; i <= last && i < line.size(); i += 5) route.push_back({line[i]});
    return route;
}

// Distance from p to the nearest point of the route's polyline, on the ground plane.
float offRoute(const std::vector<Waypoint>& route, Vec3 p) {
    // With fewer than two waypoints there is no segment to measure and this start value comes
    // back, which fails any upper limit on the distance.
    float best = 1e9f;
    for (std::size_t i = 1; i < route.size(); ++i) {
        const Vec3 a = route[i - 1].position, b = route[i].position;
        const float dx = b.x - a.x, dz = b.z - a.z, len2 = dx * dx + dz * dz;
        // t is how far along the segment p projects, clamped so that a point past an end is
        // measured to that end. From (0, 0) to (0, 10), p = (3, 12) gives t = 1.2, cut to 1, and a
        // distance of about 3.6. The division needs neighbouring waypoints at different places on
        // the ground plane.
        const float t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0f, 1.0f);
        best = std::min(best, std::hypot(p.x - a.x - dx * t, p.z - a.z - dz * t));
    }
    return best;
}

Autopilot& addAutopilot(GameFixture& fx, std::vector<Waypoint> route) {
    auto& pilot = fx.rt().createObject("Autopilot").add<Autopilot>();
    pilot.setRoute(std::move(route));
    return pilot;
}

TEST(AutopilotTest, DrivesTheSwitchbackRoadToItsEnd) {
    useGameAssets();
    const auto route = roadRoute("switchback", 10, 228);
    ASSERT_GT(route.size(), 40u);
    // The same sample index as the route's first waypoint, so the truck starts on the route and
    // the distance measured from it starts small.
    const RoadPoint start = roadPoint("switchback", 10);
    GameFixture fx(
        driveScene({.gameTerrain = true, .x = start.x, .z = start.z, .yaw = start.yaw, .keyboard = true}));
    auto& pilot = addAutopilot(fx, route);
    float worst = 0, fastest = 0;
    double seconds = 0;
    // The time limit turns a pilot that never finishes into a failed check instead of an endless
    // loop.
    while (!pilot.finished && seconds < 90) {
        fx.seconds(0.5);
        seconds += 0.5;
        worst = std::max(worst, offRoute(route, positionOf(fx)));
        fastest = std::max(fastest, truckOf(fx).speedKmh);
    }
    EXPECT_TRUE(pilot.finished) << "waypoint " << pilot.waypointIndex << " of " << route.size() << " after "
                                << seconds << " s";
    // The distance is that of the truck's position, not of its sides: 4 m lies just within the 4.5
    // m from the centre line to the road's edge.
    EXPECT_LT(worst, 4.0f);  // stays on the 9 m carriageway
    EXPECT_GT(fastest, 25.0f);
    EXPECT_EQ(pilot.recoveries, 0);
    fx.seconds(3);
    EXPECT_LT(truckOf(fx).speedKmh, 0.5f);  // and brakes to a halt at the end
    EXPECT_LT(
        std::hypot(positionOf(fx).x - route.back().position.x, positionOf(fx).z - route.back().position.z),
        12.0f);
}

TEST(AutopilotTest, TruckZeroDrivesTheWholeRingRoad) {
    useGameAssets();
    const auto& line = sharedTerrain()->road("ring")->centreLine;
    const auto route = roadRoute("ring", 0, line.size() - 1);
    const RoadPoint start = roadPoint("ring", 0);
    GameFixture fx(
        driveScene({.gameTerrain = true, .x = start.x, .z = start.z, .yaw = start.yaw, .keyboard = true}));
    auto& pilot = addAutopilot(fx, route);
    pilot.cruiseKmh = 50;
    double seconds = 0;
    while (!pilot.finished && seconds < 200) {
        fx.seconds(1);
        seconds += 1;
        // An up vector with y above 0.9 means a tilt of less than about 26 degrees. The assertion
        // ends the test at the first second the truck leans further.
        ASSERT_GT(truckOf(fx).object().transform().up().y, 0.9f) << "at " << seconds << " s";
    }
    EXPECT_TRUE(pilot.finished) << "waypoint " << pilot.waypointIndex << " of " << route.size();
    // At the 50 km/h cruise speed, 1.3 km takes about 94 s. A pilot that took the loop's end for
    // reached at the start would finish far sooner.
    EXPECT_GT(seconds, 60);  // 1.3 km: it did go round
    EXPECT_EQ(pilot.recoveries, 0);
}

TEST(AutopilotTest, TakesUpTheRouteWithARespawnedTruck) {
    GameFixture fx(driveScene({.keyboard = true}));
    auto& pilot = addAutopilot(fx, {{{0, 0, 0}}, {{0, 0, 50}}, {{0, 0, 100}}, {{0, 0, 150}}});
    while (positionOf(fx).z < 90) fx.frames(10);
    truckOf(fx).object().destroy();
    // The frame lets the destruction go through before the next truck is made, so the two don't
    // stand in the scene together.
    fx.frames(1);
    const float ride = truckCatalog().trucks[0].spawnHeight();
    // At least 70 m behind the place the first truck had reached and 3 m to the side, so the pilot
    // has to pick the route up again from there.
    fx.rt().instantiate(truckTemplate(0), {3, ride, 20}, {});
    fx.seconds(25);
    EXPECT_TRUE(pilot.finished);
    EXPECT_GT(positionOf(fx).z, 140.0f);
}

TEST(AutopilotTest, BrakesToAStandstillAtAStopWaypointForItsTime) {
    GameFixture fx(driveScene({.keyboard = true}));
    auto& pilot =
        addAutopilot(fx, {{{0, 0, 0}}, {{0, 0, 30}}, {{0, 0, 60}, true, 2.5f}, {{0, 0, 90}}, {{0, 0, 120}}});
    // Minus one means not seen yet. Each moment is recorded once, and moving on counts only after
    // the stop.
    double t = 0, stoppedAt = -1, movedOnAt = -1, stoppedElsewhere = 0;
    while (!pilot.finished && t < 40) {
        fx.frames(1);
        t += 1.0 / 60;
        const float z = positionOf(fx).z, speed = truckOf(fx).speedKmh;
        const bool atStop = std::fabs(z - 60) < 4;
        if (atStop && speed < 0.5f && stoppedAt < 0) stoppedAt = t;
        // 3 km/h is well above the 0.5 that counts as standing, so a slight creep is not taken for
        // driving on. The time needed to reach it is part of the measured wait, hence the second
        // of slack in the upper limit below.
        if (stoppedAt >= 0 && movedOnAt < 0 && speed > 3) movedOnAt = t;
        // The first 5 m are left out because the truck starts from rest there.
        if (!atStop && z > 5 && speed < 0.5f) stoppedElsewhere += 1.0 / 60;
    }
    EXPECT_TRUE(pilot.finished);
    ASSERT_GE(stoppedAt, 0);
    // A truck that stops and never drives on leaves movedOnAt at -1, which makes the difference
    // negative and fails here.
    EXPECT_GE(movedOnAt - stoppedAt, 2.5);
    EXPECT_LT(movedOnAt - stoppedAt, 3.5);
    EXPECT_LT(stoppedElsewhere, 0.2);
}

TEST(AutopilotTest, BacksOutWhenStuckAndGetsPast) {
    GameFixture fx(driveScene({.keyboard = true}));
    // A wall across the left half of the lane: the truck's right front corner catches it.
    worldOf(fx).addStaticBox({-3.5f, 1.5f, 25}, {4, 1.5f, 0.5f});
    auto& pilot = addAutopilot(fx, {{{0, 0, 0}}, {{0, 0, 40}}, {{0, 0, 80}}});
    float closest = 1e9f, backedTo = 1e9f;
    double seconds = 0;
    while (!pilot.finished && seconds < 60) {
        fx.seconds(0.25);
        seconds += 0.25;
        const float z = positionOf(fx).z;
        // Stays at 1e9 if no sample finds the pilot in this phase, and then the comparison with
        // closest fails too.
        if (pilot.phase == "Recovering") backedTo = std::min(backedTo, z);
        // 1e9 stands for no sample yet. A plain max would keep it for good, so the first z
        // replaces it and later ones can only raise it.
        if (z < 25) closest = std::max(closest == 1e9f ? z : closest, z);
    }
    EXPECT_GE(pilot.recoveries, 1);
    EXPECT_LT(backedTo, closest - 1.5f);  // it reversed a bit
    EXPECT_TRUE(pilot.finished) << "after " << seconds << " s at z " << positionOf(fx).z;
    // The pilot's own record of reverse and the keyboard's toggle are separate states, so both
    // have to be back in forward.
    EXPECT_FALSE(pilot.driver().reverseEngaged());
    EXPECT_FALSE(fx.rt().findObjectOfType<KeyboardDrive>()->reversing);
}

TEST(AutopilotTest, NoticesAReverseToggleItDidNotSet) {
    GameFixture fx(driveScene({.keyboard = true}));
    fx.rt().findObjectOfType<KeyboardDrive>()->reversing = true;  // left on from before a respawn
    // The pilot is added after the toggle is set, so it starts with reverse on without having
    // asked for it.
    auto& pilot = addAutopilot(fx, {{{0, 0, 0}}, {{0, 0, 40}}, {{0, 0, 80}}});
    fx.seconds(30);
    EXPECT_TRUE(pilot.finished);
    EXPECT_FALSE(fx.rt().findObjectOfType<KeyboardDrive>()->reversing);
    EXPECT_FALSE(pilot.driver().reverseEngaged());
}

TEST(AutopilotTest, RouteTextIsReadOrRefusedWhole) {
    GameFixture fx;
    auto& pilot = fx.rt().createObject("Autopilot").add<Autopilot>();
    // Semicolons part the waypoints, each an x and a z. A third number makes it a stop of that
    // many seconds, and the closing semicolon adds no waypoint.
    pilot.SetRoute("0 0; 10 5; 20 5 3;");
    ASSERT_EQ(pilot.driver().route().size(), 3u);
    EXPECT_FALSE(pilot.driver().route()[1].stop);
    EXPECT_TRUE(pilot.driver().route()[2].stop);
    EXPECT_EQ(pilot.driver().route()[2].stopSeconds, 3.0f);
    for (const char* bad : {"0 0; 10 x", "0 0", "0 0; 1 2 3 4", "0 0; nan 1", ""}) {
        pilot.SetRoute(bad);
        // Three waypoints are still those of the good text: a half-read "0 0; 10 x" would have
        // left one or two.
        EXPECT_EQ(pilot.driver().route().size(), 3u) << bad;
    }
    EXPECT_EQ(fx.logCount("route kept"), 5u);
}

}  // namespace
}  // namespace th::test
