// The ghost in the level: a see-through truck that collides with nothing, whose wheels sit as the
// simulation put them, and the HUD's time gap to it (its sign, colour and text against a ghost
// that is ahead and one that is behind); the setting that hides the ghost hides its gap too.
#include "content/level/ghost_gap.h"

#include <gtest/gtest.h>

#include <regex>

#include "content/level/level_layout.h"
#include "content/level/route_autopilot.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "kit/truck_catalog.h"
#include "level/ghost_playback.h"
#include "level/ghost_store.h"
#include "level_fixture.h"

namespace th::test {
namespace {

// A ghost of level 1, truck 0 that stands at the start for `waitSeconds`, then drives the route at
// `metresPerSecond` to its end.
GhostRun routeGhost(float waitSeconds, float metresPerSecond) {
    const content::LevelPlan& plan = content::levelLayout()->levels.at(0);
    GhostRun run;
    run.level = 1;
    run.truck = 0;
    const float step = run.stepMicros / 1e6f;
    for (float t = 0;; t += step) {
        const float along = std::max(0.0f, t - waitSeconds) * metresPerSecond;
        const content::RoutePoint at = content::pointAlong(plan, along);
        run.frames.push_back({at.position + Vec3{0, 1, 0}, Quat::euler(0, at.yaw, 0), {}});
        if (along >= plan.length) break;
    }
    run.runMillis = std::uint32_t(float(run.frames.size()) * step * 1000);
    return run;
}

void drive(GameFixture& fx, double seconds) {
    fx.get("Autopilot").get<content::RouteAutopilot>()->Engage(true);
    fx.seconds(seconds);
}

TEST(GhostGapTest, TheGapSaysHowFarAheadOrBehindTheGhostTheTruckIs) {
    struct Case {
        const char* name;
        float waitSeconds, metresPerSecond;
        const char* pattern;  // the text shown
        Color color;
    };
    const Case cases[] = {
        {"a ghost that drives off at once is ahead", 0, 60, R"(^\+\d+\.\d s$)", content::GhostGap::kBehind},
        {"a ghost that waits half a minute is behind", 30, 20, R"(^-\d+\.\d s$)", content::GhostGap::kAhead},
    };
    for (const Case& c : cases) {
        GameFixture fx(gameContent());
        const GhostRun run = routeGhost(c.waitSeconds, c.metresPerSecond);
        ghosts(fx).save(run);
        ghosts(fx).flush();
        startLevelWithItsGhost(fx, 1);
        drive(fx, 8);
        ASSERT_TRUE(fx.active("Canvas/HUD/GhostGap")) << c.name;
        const auto& gap = *fx.get("Canvas/HUD").get<content::GhostGap>();
        EXPECT_GT(gap.along, 20.0f) << c.name << ": the truck has driven off";
        // The truck's time less the ghost's at the same distance.
        const float ghostAt = c.waitSeconds + gap.along / c.metresPerSecond;
        EXPECT_NEAR(gap.gapSeconds, GhostPlayback::instance->ghostSeconds() - ghostAt, 0.3f) << c.name;
        const std::string text = fx.text("Canvas/HUD/GhostGap");
        EXPECT_TRUE(std::regex_match(text, std::regex(c.pattern))) << c.name << ": " << text;
        EXPECT_NEAR(std::stof(text), gap.gapSeconds, 0.051f) << c.name;
        EXPECT_EQ(fx.get("Canvas/HUD/GhostGap").get<Text>()->color, c.color) << c.name;
    }
}

TEST(GhostGapTest, NoGhostOrTheSettingOffShowsNeitherGhostNorGap) {
    struct Case {
        const char* name;
        bool stored;
        int ghostOff;
        bool shown;
    };
    const Case cases[] = {
        {"a stored ghost", true, 0, true},
        {"no ghost stored", false, 0, false},
        {"the ghost switched off", true, 3, false},
    };
    for (const Case& c : cases) {
        GameFixture fx(gameContent());
        if (c.stored) ghosts(fx).save(routeGhost(0, 10));
        ghosts(fx).flush();
        fx.prefs().setInt(keys::GhostOff.name, c.ghostOff);
        startLevelWithItsGhost(fx, 1);
        drive(fx, 1);
        EXPECT_EQ(fx.active("Ghost/Body"), c.shown) << c.name;
        EXPECT_EQ(fx.active("Canvas/HUD/GhostGap"), c.shown) << c.name;
    }
}

TEST(GhostGapTest, TheGhostIsASeeThroughTruckThatCollidesWithNothing) {
    GameFixture fx(gameContent());
    // A ghost parked on the road 15 m on, in the truck's way.
    const content::RoutePoint parked = content::pointAlong(content::levelLayout()->levels.at(0), 15);
    GhostRun run;
    run.level = 1;
    run.runMillis = 1000;
    run.wheelCount = 0;
    run.frames.assign(50, {parked.position + Vec3{0, 0.9f, 0}, Quat::euler(0, parked.yaw, 0), {}});
    ghosts(fx).save(run);
    ghosts(fx).flush();
    startLevelWithItsGhost(fx, 1);
    fx.frames(3);
    SceneObject& ghost = fx.get("Ghost");
    EXPECT_TRUE(ghost.getAllInChildren<Collider>(true).empty());
    EXPECT_TRUE(ghost.getAllInChildren<RigidBody>(true).empty());
    // The truck's own meshes: body, paint and the four wheels, all see-through and shadowless.
    const auto meshes = fx.get("Ghost/Body").getAllInChildren<MeshRenderer>();
    EXPECT_GE(meshes.size(), 6u);
    for (const MeshRenderer* mesh : meshes) {
        EXPECT_EQ(mesh->shape, MeshShape::Parts);
        EXPECT_LT(mesh->opacity, 1.0f);
        EXPECT_FALSE(mesh->castsShadow);
    }
    for (const char* wheel : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"})
        EXPECT_NE(fx.get(std::string("Ghost/Body/") + wheel).get<MeshRenderer>(), nullptr) << wheel;
    // The truck drives through it and on.
    const Vec3 start = content::levelLayout()->spawnAt;
    drive(fx, 8);
    EXPECT_GT((fx.get("Truck0").transform().position() - start).length(),
              (parked.position - start).length() + 15);
}

TEST(GhostGapTest, RecordedWheelStatesPlaceTheGhostsWheelsAsTheSimulationPlacesTheTrucks) {
    GameFixture fx(gameContent());
    startLevel(fx, 1);
    drive(fx, 3);  // moving, steering and sprung
    SceneObject& truck = fx.get("Truck0");
    auto* vehicle = truck.get<VehicleController>();
    vehicle->placeWheels();  // headless the wheels are placed on demand
    VehicleController::WheelState states[4];
    ASSERT_EQ(vehicle->wheelStates(states, 4), 4);
    const auto setup = truckCatalog().trucks[0].vehicleSetup();
    const Quat toTruck = truck.transform().rotation().inverse();
    const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        const Transform& wheel = fx.get(std::string("Truck0/") + names[i]).transform();
        const WheelPose pose = wheelPoseOf(setup.wheels[std::size_t(i)].connection,
                                           {states[i].spin, states[i].steer, states[i].suspension});
        const Vec3 at = toTruck.rotate(wheel.position() - truck.transform().position());
        EXPECT_LT((at - pose.position).length(), 0.01f) << names[i];
        // Same rotation: both turn the axle and the forward axis alike.
        const Quat local = toTruck * wheel.rotation();
        for (Vec3 axis : {Vec3{1, 0, 0}, Vec3{0, 0, 1}})
            EXPECT_LT((local.rotate(axis) - pose.rotation.rotate(axis)).length(), 0.01f) << names[i];
    }
}

}  // namespace
}  // namespace th::test

namespace th::test {
namespace {

// The frame-to-frame search of the ghost's time at a distance gives the binary search's answer,
// for distances that creep on, stand, go back a little, jump (a respawn) and leave the range.
TEST(GhostGapTest, TheKeptSearchOfTheGhostsTimeIsTheBinarySearchs) {
    std::vector<float> along;
    for (int i = 0; i < 400; ++i) along.push_back(i < 50 ? 0.0f : float(i / 3) * 1.25f);  // a wait, then steps with plateaus
    std::vector<float> distances;
    for (float d = -1; d < 180; d += 0.37f) distances.push_back(d);
    for (float d : {170.0f, 169.5f, 0.0f, 0.0f, 90.0f, 12.5f, 12.5f, 500.0f, -5.0f, 150.0f}) distances.push_back(d);
    std::size_t cursor = 0;
    for (float d : distances) {
        const float plain = content::GhostGap::secondsToReach(along, 0.02f, d);
        const float kept = content::GhostGap::secondsToReach(along, 0.02f, d, cursor);
        ASSERT_EQ(plain, kept) << "at " << d;
    }
}

}  // namespace
}  // namespace th::test
