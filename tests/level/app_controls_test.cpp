// AppControls: frame rate, drag-to-rotate of a camera rig, and loading a named scene.
#include "level/app_controls.h"

#include <gtest/gtest.h>

#include "kit/steering_wheel.h"
#include "level_scene.h"

namespace th::test {
namespace {

// Each test builds a bare scene on top of "Menu" and feeds it pointer events, so every result
// comes from a press, a move or a release followed by a frame. A press on empty screen is
// remembered in lastPosition; the next frame turns the rig by the distance moved since then, and a
// release puts lastPosition back to zero. A press that lands on a button or the steering wheel
// must never start that chain, and neither must one made with cameraControl off.
struct AppControlsTest : ::testing::Test {
    GameFixture fx{installLevelScenes};
    AppControls* controls = nullptr;
    SceneObject* rig = nullptr;

    void SetUp() override {
        fx.loadNow("Menu");
        rig = &fx.rt().createObject("Rig");
        SceneObject& object = fx.rt().createObject("AppControls");
        controls = &object.add<AppControls>();
        controls->camera = rig->ref();
        controls->cameraControl = true;
        SceneObject& button = fx.rt().createObject("Button");
        button.add<Button>().rect = {0, 0, 200, 200};
        SceneObject& wheel = fx.rt().createObject("Wheel");
        wheel.add<Image>().rect = {1000, 600, 400, 400};
        wheel.add<SteeringWheel>();
    }
    Input& in() { return fx.rt().input(); }
    Vec3 forward() { return rig->transform().forward(); }
    static void expectNear(Vec3 a, Vec3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-4);
        EXPECT_NEAR(a.y, b.y, 1e-4);
        EXPECT_NEAR(a.z, b.z, 1e-4);
    }
};

TEST_F(AppControlsTest, SetsTheFrameRate) { EXPECT_EQ(fx.rt().app().targetFrameRate, 60); }

TEST_F(AppControlsTest, DragAcrossATenthOfTheWidthTurnsATenthOfARadian) {
    in().pointerDown(500, 500);
    fx.frames(1);
    EXPECT_EQ(controls->lastPosition, (Vec3{500, 500, 0}));
    in().pointerMove(692, 500);
    fx.frames(1);
    // The move of 192 is a tenth of a 1920 wide screen, so the expected turn is 0.1 radian, about
    // 5.7 degrees. The sign is negative: dragging right turns the view left.
    expectNear(forward(), Quat::axisAngle({0, 1, 0}, -0.1f * 180.0f / kPi).rotate({0, 0, 1}));

    // Releasing ends the drag: later moves turn nothing.
    in().pointerUp(692, 500);
    fx.frames(1);
    EXPECT_EQ(controls->lastPosition, Vec3{});
    const Vec3 before = forward();
    in().pointerMove(900, 700);
    fx.frames(1);
    expectNear(forward(), before);
}

TEST_F(AppControlsTest, VerticalDragTurnsAboutTheCameraRightAxis) {
    in().pointerDown(500, 500);
    fx.frames(1);
    // Down by 108, a tenth of a height of 1080, gives 0.1 radian with a positive sign, unlike the
    // horizontal drag.
    in().pointerMove(500, 608);
    fx.frames(1);
    expectNear(forward(), Quat::axisAngle({1, 0, 0}, 0.1f * 180.0f / kPi).rotate({0, 0, 1}));
}

TEST_F(AppControlsTest, NoDragFromAControlOrWhenSwitchedOff) {
    // On the button, and on the steering wheel (an image its own behaviour turns): a press on
    // the wheel once turned the camera while it steered.
    for (const Vec3 at : {Vec3{100, 100, 0}, Vec3{1200, 800, 0}}) {
        in().pointerDown(at.x, at.y);
        fx.frames(1);
        in().pointerMove(at.x + 300, at.y + 200);
        fx.frames(1);
        EXPECT_EQ(controls->lastPosition, Vec3{}) << at.x;
        expectNear(forward(), {0, 0, 1});
        in().pointerUp(at.x + 300, at.y + 200);
        fx.frames(1);
    }
    // Without this check the second pass would also succeed if the press had missed the wheel.
    EXPECT_NE(fx.get("Wheel").get<SteeringWheel>()->angle, 0.0f) << "the wheel took the press";

    controls->cameraControl = false;
    in().pointerDown(500, 500);
    fx.frames(1);
    in().pointerMove(900, 500);
    fx.frames(1);
    expectNear(forward(), {0, 0, 1});
}

TEST_F(AppControlsTest, LoadNextSceneLoadsTheNamedScene) {
    controls->sceneName = kLevelScene;
    controls->LoadNextScene();
    fx.frames(1);
    EXPECT_EQ(fx.rt().sceneName(), kLevelScene);
}

}  // namespace
}  // namespace th::test
