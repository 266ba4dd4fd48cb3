// Driving input: the three control schemes, tilt and wheel steering, keyboard overrides, the
// on-screen buttons, and what reaches the vehicle controller.
#include "level/input_system.h"

#include <gtest/gtest.h>

#include "engine/prefs_store.h"
#include "kit/camera_switcher.h"
#include "kit/horn.h"
#include "kit/steering_wheel.h"
#include "kit/vehicle_controller.h"
#include "level/pause.h"
#include "level_scene.h"
#include "progress/keys.h"

namespace th::test {
namespace {

// The tests put a scheme in the preferences, load level 1 and set the public fields of InputSystem
// before its first frame, because that frame does the setup from them. After that, each frame
// turns keys, axes, tilt or the wheel into motor, steering and brake values and hands them to the
// VehicleController. The on-screen button methods are called directly, so their effect on the
// input can be read at once, while the vehicle sees it only after a frame. When the truck is
// destroyed the controller reference empties and the input stops changing.
struct InputTest : ::testing::Test {
    GameFixture fx{installLevelScenes};
    LevelRun run{fx};

    InputSystem& input() { return *InputSystem::mee; }
    VehicleController& vehicle() { return *fx.rt().findObjectOfType<VehicleController>(); }
    Input& keys() { return fx.rt().input(); }
    // Loads the level with a stored scheme and input type and runs the setup (one frame).
    void start(int scheme, InputType type, bool autoSwitch = false) {
        // A negative scheme writes nothing, so the key is absent only if no earlier start in the
        // same test stored one. That is why the -1 case comes first in its table.
        if (scheme >= 0) fx.prefs().setInt(keys::Controll.name, scheme);
        run.load(1);
        input().controllType = type;
        input().autoSwitch = autoSwitch;
        fx.frames(1);
    }
};

TEST_F(InputTest, StoredSchemeChoosesTheOnScreenControls) {
    struct {
        int scheme;  // -1: absent
        bool wheel, arrows, wheelSteering, tilt;
    } cases[] = {
        {-1, false, true, false, false}, {0, false, true, false, false}, {1, true, false, true, false},
        {2, false, false, false, true},  {9, true, true, false, false},
    };
    // Scheme 9 matches none of the known ones: both panels end up active, while neither steering
    // flag is set.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        start(c.scheme, InputType::Mobile);
        EXPECT_EQ(fx.get("UI/Mobile/Wheel").activeSelf(), c.wheel);
        EXPECT_EQ(fx.get("UI/Mobile/Arrows").activeSelf(), c.arrows);
        EXPECT_EQ(input().sWheelControl, c.wheelSteering);
        EXPECT_EQ(input().accelInput, c.tilt);
        EXPECT_EQ(input().hornComponent.get(), fx.get("Controls").get<Horn>());
        EXPECT_EQ(input().controller.get(), &vehicle());
    }
}

TEST_F(InputTest, SchemeFlagsOnlyAccumulateWithinARun) {
    start(2, InputType::Mobile);
    fx.prefs().setInt(keys::Controll.name, 1);
    // Running the setup again in the same scene adds the wheel flag for scheme 1 but leaves the
    // tilt flag set by scheme 2. The next test but three uses this to have both steering sources
    // on at once.
    input().CallStart();
    fx.frames(1);
    EXPECT_TRUE(input().accelInput);
    EXPECT_TRUE(input().sWheelControl);
    EXPECT_TRUE(fx.get("UI/Mobile/Wheel").activeSelf());
}

TEST_F(InputTest, InputTypeShowsOrHidesTheControlPanel) {
    struct {
        InputType type;
        bool autoSwitch;
        InputType expect;
    } cases[] = {{InputType::Keyboard, false, InputType::Keyboard},
                 {InputType::Keyboard, true, InputType::Mobile},
                 {InputType::Mobile, false, InputType::Mobile}};
    for (const auto& c : cases) {
        start(0, c.type, c.autoSwitch);
        EXPECT_EQ(input().controllType, c.expect);
        EXPECT_EQ(fx.get("UI/Mobile").activeSelf(), c.expect == InputType::Mobile);
    }
}

TEST_F(InputTest, TiltSteersByTheSmoothedAcceleration) {
    struct {
        float x, steer;
    } cases[] = {{0.05f, 0.5f}, {0.1f, 1.0f}, {0.4f, 1.0f}, {-0.02f, -0.2f}, {-0.3f, -1.0f}};
    start(2, InputType::Mobile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // Giving the smoothed value and the raw reading the same number takes smoothing out of the
        // result. What remains is a gain of 10 with a limit of 1 either way: 0.05 gives 0.5, and
        // 0.4 would give 4 but stops at 1.
        input().curAc = {c.x, 0, 0};
        keys().setAcceleration({c.x, 0, 0});
        fx.frames(1);
        EXPECT_NEAR(input().steerInput, c.steer, 1e-5);
        EXPECT_NEAR(input().GetAxisH, c.steer, 1e-5);
        EXPECT_NEAR(vehicle().steerInput, c.steer, 1e-5);
    }
    // Smoothing: one frame of 1/60 s moves 1/30 of the way (smoothing time 0.5 s).
    input().curAc = {};
    keys().setAcceleration({0.06f, 0, 0});
    fx.frames(1);
    // The step is (1/60) / 0.5 = 1/30 of the gap, so from 0 towards 0.06 the value reaches 0.002.
    EXPECT_NEAR(input().curAc.x, 0.06f / 30.0f, 1e-6);
}

TEST_F(InputTest, WheelOverridesTiltAndKeyboardOverridesBoth) {
    start(2, InputType::Mobile);
    fx.prefs().setInt(keys::Controll.name, 1);
    input().CallStart();
    fx.frames(1);
    auto& wheel = *fx.get("UI/Mobile/Wheel").get<SteeringWheel>();
    // With no release speed the angle set by hand is still there when it is read two frames later.
    wheel.releaseSpeed = 0;
    wheel.angle = 0.3f * wheel.maximumSteeringAngle;
    keys().setAcceleration({1, 0, 0});
    input().curAc = {1, 0, 0};
    fx.frames(2);  // the wheel, shown again, computes its value after the input has read it
    // Full tilt still shows in GetAxisH, yet the vehicle gets the wheel's 0.3, so the override
    // applies to steerInput and not to the tilt reading.
    EXPECT_NEAR(input().GetAxisH, 1.0f, 1e-6);
    EXPECT_NEAR(vehicle().steerInput, 0.3f, 1e-5);

    input().controllType = InputType::Keyboard;
    fx.setAxis("Horizontal", -0.7f);
    fx.frames(1);
    EXPECT_NEAR(vehicle().steerInput, -0.7f, 1e-6);
}

TEST_F(InputTest, KeyboardAxesAndKeys) {
    // The vertical axis acts as a switch: 0.2 gives a full motor value of 1, or -1 when reversing,
    // and -0.5 gives no motor and full brake. Space adds the brake without taking the motor away,
    // as the last case shows. Steering passes through unchanged.
    struct {
        float vertical;
        bool space, reversing;
        float motor;
        float brake;
    } cases[] = {
        {1, false, false, 1, 0},     {0.2f, false, true, -1, 0}, {0, false, false, 0, 0},
        {-0.5f, false, false, 0, 1}, {1, true, false, 1, 1},
    };
    start(0, InputType::Keyboard);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vertical);
        input().reversing = c.reversing;
        fx.setAxis("Vertical", c.vertical);
        fx.setAxis("Horizontal", 0.25f);
        if (c.space) keys().pressKey("Space");
        fx.frames(1);
        EXPECT_EQ(vehicle().motorInput, c.motor);
        EXPECT_EQ(vehicle().steerInput, 0.25f);
        EXPECT_EQ(vehicle().handBrakeInput, c.brake);
        if (c.space) keys().releaseKey("Space");
        fx.frames(1);
    }
}

TEST_F(InputTest, KeyboardReverseHornCameraAndPause) {
    start(0, InputType::Keyboard);
    SceneObject& rig = fx.rt().createObject("Cameras");
    auto& cameras = rig.add<CameraSwitcher>();
    for (const char* name : {"Chase", "Bonnet", "Free"})
        cameras.cameras.push_back(rig.createChild(name).ref());

    keys().pressKey("R");
    fx.frames(1);
    EXPECT_TRUE(input().reversing);
    EXPECT_EQ(fx.get("UI/Mobile/Reverse").get<Image>()->sprite, "reverse_on");
    fx.frames(1);  // still held: no second flip
    keys().releaseKey("R");
    fx.frames(1);
    EXPECT_TRUE(input().reversing);

    auto& horn = *fx.get("Controls").get<Horn>();
    keys().pressKey("H");
    fx.frames(1);
    EXPECT_TRUE(horn.hornSound->isPlaying());
    keys().releaseKey("H");
    fx.frames(1);
    EXPECT_FALSE(horn.hornSound->isPlaying());
    EXPECT_EQ(horn.releaseSound->playCount(), 1);

    // The index starts at 0 and wraps after the third camera, hence 1, 2, 0. Releasing the key and
    // running a frame makes each press a new one.
    for (int expect : {1, 2, 0}) {
        keys().pressKey("C");
        fx.frames(1);
        keys().releaseKey("C");
        fx.frames(1);
        EXPECT_EQ(cameras.index, expect);
    }

    // Escape held pauses every frame, so the pause menu stays up.
    keys().pressKey("Escape");
    for (int i = 0; i < 3; ++i) {
        fx.frames(1);
        EXPECT_TRUE(fx.active("UI/PauseMenu"));
        EXPECT_EQ(fx.rt().clock().timeScale(), 0.0f);
        // Hiding the menu by hand means the next pass can find it active only if the held key has
        // paused again.
        fx.get("UI/PauseMenu").setActive(false);
    }
}

TEST_F(InputTest, OnScreenButtons) {
    start(0, InputType::Mobile);
    input().Throttle();
    EXPECT_EQ(input().motorInput, 1.0f);
    input().ToggleReversing();
    EXPECT_EQ(fx.get("UI/Mobile/Reverse").get<Image>()->sprite, "reverse_on");
    input().Throttle();
    EXPECT_EQ(input().motorInput, -1.0f);
    input().ToggleReversing();
    EXPECT_EQ(fx.get("UI/Mobile/Reverse").get<Image>()->sprite, "reverse_off");
    input().ThrottleRelease();
    EXPECT_EQ(input().motorInput, 0.0f);
    input().Brake(true);
    fx.frames(1);
    // Brake is read on the vehicle, so a frame has to run first to carry the value over.
    EXPECT_EQ(vehicle().handBrakeInput, 1.0f);
    input().Brake(false);

    // One step with a frame time of 1/60 s covers 34/60 of the way.
    input().Steer(1);
    EXPECT_NEAR(input().steerInput, 34.0f / 60.0f, 1e-4);
    input().SteerRelease();
    EXPECT_EQ(input().steerInput, 0.0f);
    // Steer(0) aims at -1, not at the centre. SteerRelease is what centres, and it also makes this
    // step start from 0.
    input().Steer(0);
    EXPECT_NEAR(input().steerInput, -34.0f / 60.0f, 1e-4);
    // With a frame of 1/30 s or longer one step reaches the target.
    fx.rt().clock().setFixedFrameRate(30);
    // The new frame time counts from the next frame on. The fraction is then 34/30, which is
    // capped at 1, so the step lands on the target wherever it started.
    fx.frames(1);
    input().Steer(1);
    EXPECT_FLOAT_EQ(input().steerInput, 1.0f);
}

TEST_F(InputTest, ReleasesDoNothingInKeyboardMode) {
    start(0, InputType::Keyboard);
    // The press methods work in keyboard mode too; only the releases are ignored. No frame runs
    // before the checks, since the idle keyboard axes would overwrite both values.
    input().Throttle();
    input().Steer(1);
    input().ThrottleRelease();
    input().SteerRelease();
    EXPECT_EQ(input().motorInput, 1.0f);
    EXPECT_GT(input().steerInput, 0.0f);
}

TEST_F(InputTest, NoTruckNoInput) {
    start(0, InputType::Keyboard);
    // The save point turns the fail into a resume offer, and only then is the truck removed.
    run.enter("Save1");
    run.enter("Fail");
    fx.frames(1);  // the truck goes at the end of this frame
    fx.setAxis("Vertical", 1);
    fx.frames(3);
    EXPECT_TRUE(input().controller.empty());
    EXPECT_EQ(input().motorInput, 0.0f) << "input is ignored while no truck is connected";
}

}  // namespace
}  // namespace th::test
