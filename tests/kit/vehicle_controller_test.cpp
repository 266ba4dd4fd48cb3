// The vehicle controller: driving, steering, reversing, braking, the speed limit, the
// control-enabled flag and the headlights.
#include "kit/vehicle_controller.h"

#include <gtest/gtest.h>

#include "engine/media.h"
#include "engine/prefs_store.h"
#include "kit_scene.h"

namespace th::test {
namespace {

// Drives a truck by giving Move a throttle, a steer and a hand brake value, letting simulated time
// pass, and then reading speed, position and heading. An input stays in force until the next Move,
// so one call can be followed by seconds of driving. Each test, and each pass of a loop over
// cases, builds its own GameFixture, so no motion carries over.
float yawOf(VehicleController& truck) { return truck.object().transform().rotation().yawDegrees(); }

TEST(VehicleControllerTest, RestsOnItsWheelsThenDrivesStraightAndTurnsBothWays) {
    struct Case {
        float steer;
        int turn;  // sign of the heading change
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{-1, -1}}) {
        GameFixture fx(driveScene({}));
        auto& truck = truckOf(fx);
        fx.seconds(1);
        EXPECT_EQ(truck.wheelsOnGround(), 4);
        EXPECT_NEAR(positionOf(fx).y, truck.model().rideHeight(), 0.03f);
        // Gathers speed on a straight line first, so that two seconds of steering are enough for a
        // clear change of heading.
        truck.Move(1, 0, 0);
        fx.seconds(3);
        truck.Move(1, c.steer, 0);
        fx.seconds(2);
        const Vec3 p = positionOf(fx);
        EXPECT_GT(p.z, 20.0f) << c.steer;
        EXPECT_GT(truck.object().transform().up().y, 0.95f) << c.steer;
        if (c.turn == 0) {
            EXPECT_NEAR(p.x, 0.0f, 0.3f);
            EXPECT_NEAR(yawOf(truck), 0.0f, 1.0f);
        } else {
            // Multiplying by the sign lets one check serve both directions: a yaw of -30 with turn
            // -1 gives 30, which passes.
            EXPECT_GT(yawOf(truck) * float(c.turn), 20.0f) << c.steer;
            EXPECT_GT(p.x * float(c.turn), 2.0f) << c.steer;
        }
    }
}

TEST(VehicleControllerTest, ReverseMotorBrakesFirstThenReversesUpToItsLimit) {
    GameFixture fx(driveScene({}));
    auto& truck = truckOf(fx);
    truck.Move(1, 0, 0);
    fx.seconds(3);
    const float fast = truck.forwardSpeedKmh();
    ASSERT_GT(fast, 30.0f);
    truck.Move(-1, 0, 0);
    // Half a second is short enough that the truck must still roll forward, yet at least 5 km/h
    // slower, which shows braking before reversing.
    fx.seconds(0.5);
    EXPECT_GT(truck.forwardSpeedKmh(), 0.0f);
    EXPECT_LT(truck.forwardSpeedKmh(), fast - 5.0f);
    fx.seconds(6);
    // Forward speed is negative in reverse while reverseSpeed is positive. With a limit of 20, the
    // two checks would accept speeds between -18 and -21.
    EXPECT_LT(truck.forwardSpeedKmh(), -0.9f * truck.reverseSpeed);
    EXPECT_GT(truck.forwardSpeedKmh(), -1.05f * truck.reverseSpeed);
}

TEST(VehicleControllerTest, HoldsTheTopSpeedWhateverItIsSetTo) {
    GameFixture fx(driveScene({}));
    auto& truck = truckOf(fx);
    truck.Move(1, 0, 0);
    fx.seconds(10);
    EXPECT_LE(truck.speedKmh, truck.topSpeed * 1.02f);
    EXPECT_GE(truck.speedKmh, truck.topSpeed * 0.9f);
    // The limit drops while the throttle is still held, so the truck has to slow down to it, not
    // merely stop accelerating.
    truck.topSpeed = 30;
    fx.seconds(4);
    EXPECT_LE(truck.speedKmh, 31.0f);
    EXPECT_GE(truck.speedKmh, 26.0f);
}

TEST(VehicleControllerTest, HandBrakeStopsTheTruck) {
    GameFixture fx(driveScene({}));
    auto& truck = truckOf(fx);
    truck.Move(1, 0, 0);
    fx.seconds(4);
    ASSERT_GT(truck.speedKmh, 45.0f);
    const float at = positionOf(fx).z;
    truck.Move(1, 0, 1);  // hand brake wins over the throttle
    fx.seconds(3);
    EXPECT_LT(truck.speedKmh, 0.5f);
    // Above 45 km/h, or 12.5 m/s, three seconds without braking would cover more than 37 m, so
    // staying under 25 m needs the brake to bite.
    EXPECT_LT(positionOf(fx).z - at, 25.0f);
}

TEST(VehicleControllerTest, NoDriveWhileControlIsDisabled) {
    GameFixture fx(driveScene({}));
    auto& truck = truckOf(fx);
    // The truck settles before the start is recorded, because the distance below includes height.
    fx.seconds(1);
    const Vec3 start = positionOf(fx);
    truck.controlEnabled = false;
    truck.Move(1, 1, 0);
    fx.seconds(3);
    EXPECT_LT((positionOf(fx) - start).length(), 0.05f);
    EXPECT_EQ(truck.steeringAngle(), 0.0f);
    // Move is not called again: the input given while control was off takes effect once the flag
    // is set.
    truck.controlEnabled = true;
    fx.seconds(2);
    EXPECT_GT((positionOf(fx) - start).length(), 2.0f);
}

TEST(VehicleControllerTest, DrivesAndTurnsOnTheGameTerrain) {
    const RoadPoint start = roadPoint("north", 20);
    GameFixture fx(driveScene({.gameTerrain = true, .x = start.x, .z = start.z, .yaw = start.yaw}));
    auto& truck = truckOf(fx);
    fx.seconds(1);
    EXPECT_EQ(truck.wheelsOnGround(), 4);
    truck.Move(1, 0, 0);
    fx.seconds(3);
    const Vec3 p = positionOf(fx);
    EXPECT_GT(std::hypot(p.x - start.x, p.z - start.z), 12.0f);
    // The tolerance is far wider than the 0.03 used at rest on flat ground, since the truck is
    // moving and the terrain height changes under it.
    EXPECT_NEAR(p.y, terrainHeight(p.x, p.z) + truck.model().rideHeight(), 0.4f);
    const float heading = yawOf(truck);
    truck.Move(1, 1, 0);
    fx.seconds(1.5);
    float turned = yawOf(truck) - heading;
    // Yaw jumps from 180 to -180. Turning from 170 to -170 gives -340, and adding 360 yields the
    // true 20 degrees. Only this side needs care, as steering with 1 increases the yaw.
    if (turned < -180) turned += 360;
    EXPECT_GT(turned, 15.0f);
    EXPECT_GT(truck.object().transform().up().y, 0.9f);
}

TEST(VehicleControllerTest, HeadlightsOnlyAtNightOutsideGarageAndMenu) {
    struct Case {
        int nightMode;
        const char* scene;
        bool on;
    };
    // The scene cases keep night mode 3, the value that lights the lamps in MainLevel, so only the
    // scene can be what turns them off.
    for (const Case c : {Case{3, "MainLevel", true}, Case{0, "MainLevel", false}, Case{1, "MainLevel", false},
                         Case{3, "Menu", false}, Case{3, "GarageScene", false}}) {
        GameFixture fx(driveScene({.name = c.scene}));
        fx.prefs().setInt("NightMode", c.nightMode);
        // The fixture has already loaded the scene once without the stored mode, so it is loaded
        // again, and the truck is fetched only afterwards.
        fx.loadNow(c.scene);
        Light* light = truckOf(fx).headlights.get();
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->enabled, c.on) << c.nightMode << " " << c.scene;
    }
}

}  // namespace
}  // namespace th::test
