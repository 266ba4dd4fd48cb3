// The steering wheel: turned by dragging around its centre from a press inside it, clamped to
// its maximum angle, and springing back to the centre once released.
#include "kit/steering_wheel.h"

#include <gtest/gtest.h>

#include "engine/input.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// Wheel image at (100, 700), 300 x 300: centre (250, 850).
struct WheelFixture {
    GameFixture fx;
    SteeringWheel* wheel = nullptr;
    WheelFixture() {
        SceneObject& object = fx.rt().createObject("SteeringWheel");
        object.add<Image>().rect = {100, 700, 300, 300};
        wheel = &object.add<SteeringWheel>();
        wheel->maximumSteeringAngle = 200;
        wheel->releaseSpeed = 300;
    }
    Input& input() { return fx.rt().input(); }
};

TEST(SteeringWheelTest, DragAroundTheCentreGivesAngleOverMaximum) {
    WheelFixture w;
    struct Step {
        float x, y;
        float value;  // after the frame
    };
    w.input().pointerDown(250, 710);  // top of the wheel
    w.fx.frames(1);
    EXPECT_TRUE(w.wheel->held);
    const Step steps[] = {
        {390, 850, 0.45f},   // a quarter turn clockwise: 90 / 200
        {250, 990, 0.90f},   // half a turn
        {110, 850, 1.00f},   // 270 degrees, clamped at 200
        {250, 990, 0.55f},   // back a quarter from the clamp: 110 / 200
        {250, 851, 0.55f},   // at the very centre the angle holds
        {250, 710, -0.35f},  // on past the top: 110 - 180 = -70 (the shorter way round)
    };
    for (const Step& s : steps) {
        w.input().pointerMove(s.x, s.y);
        w.fx.frames(1);
        EXPECT_NEAR(w.wheel->value, s.value, 1e-3f) << s.x << " " << s.y;
    }
}

TEST(SteeringWheelTest, ReleaseReturnsToTheCentreOverTime) {
    WheelFixture w;
    w.input().pointerDown(250, 710);
    w.fx.frames(1);
    w.input().pointerMove(390, 850);  // 90 degrees
    w.fx.frames(1);
    w.input().pointerUp(390, 850);
    w.fx.frames(6);  // 0.1 s at 300 degrees per second: 30 degrees back
    EXPECT_FALSE(w.wheel->held);
    EXPECT_NEAR(w.wheel->angle, 60.0f, 0.01f);
    w.fx.seconds(0.5);
    EXPECT_EQ(w.wheel->angle, 0.0f);
    EXPECT_EQ(w.wheel->value, 0.0f);
}

TEST(SteeringWheelTest, APressOutsideTheWheelDoesNotTurnIt) {
    WheelFixture w;
    w.input().pointerDown(600, 850);
    w.fx.frames(1);
    w.input().pointerMove(250, 990);
    w.fx.frames(1);
    EXPECT_FALSE(w.wheel->held);
    EXPECT_EQ(w.wheel->value, 0.0f);
}

}  // namespace
}  // namespace th::test
