// The level's HUD (time, coins, fuel, speed, distances to the finish and the next fuel pad,
// pause and camera buttons) and the on-screen driving controls that the driving input shows in
// touch mode.
//
// Top row: coins and the two distances on the left; the frame-rate label (when on, on its
// plate) over the timer in the middle; fuel, camera and pause on the right. The speedometer
// sits at the bottom in the middle, between the touch controls.
#include "content/level/hold_button.h"
#include "content/level/hud_readout.h"
#include "content/level/level_scene_parts.h"
#include "content/ui/ui_builder.h"
#include "kit/horn.h"
#include "kit/steering_wheel.h"
#include "level/input_system.h"
#include "level/pause.h"

namespace th::content::level {
namespace {

// A driving button held down by the pointer: press on the way down, hold every frame while
// down (optional), release on the way up. A click presses.
Button& holdButton(SceneObject& parent, const std::string& name, Rect rect, Behaviour& target, HoldButton::Call press,
                   HoldButton::Call release, HoldButton::Call hold = {}) {
    Button& button = ui::button(parent, name, rect);
    auto& holder = button.object().add<HoldButton>();
    holder.target = target.ref<Behaviour>();
    holder.press = press;
    holder.hold = hold;
    holder.release = release;
    ui::onClick(button, target, press.operation, press.argument);
    return button;
}

}  // namespace

Hud buildHud(SceneObject& canvas, const ButtonTargets& targets) {
    Hud hud;
    SceneObject& top = ui::panel(canvas, "HUD", {0, 0, 1920, 160});
    auto& readout = top.add<HudReadout>();
    hud.readout = readout.ref<HudReadout>();
    // The frame-rate label is drawn across the top in dark letters (36 high); its plate keeps
    // it readable over the sky, and the timer sits below it.
    Image& plate = ui::image(top, "FpsPlate", {780, 0, 360, 46});
    plate.color = {0.93f, 0.94f, 0.96f, 0.8f};
    readout.fpsPlate = plate.object().ref();
    hud.timer = ui::text(top, "Timer", {810, 52, 300, 64}, "00:00", 48).ref<Text>();
    ui::image(top, "CoinIcon", {40, 28, 48, 48}, "coin");
    hud.score = ui::text(top, "Score", {100, 20, 220, 60}, "0", 44).ref<Text>();
    readout.scoreText = hud.score;
    readout.finishText = ui::text(top, "FinishDistance", {40, 96, 330, 44}, "", 30).ref<Text>();
    readout.refuelText = ui::text(top, "FuelPadDistance", {40, 142, 330, 44}, "", 30).ref<Text>();
    ui::image(top, "FuelIcon", {1440, 28, 48, 48}, "fuel");
    hud.fuel = ui::slider(top, "FuelSlider", {1500, 34, 300, 36}, 0, 101, 100).ref<Slider>();
    hud.fuelText = ui::text(top, "FuelText", {1810, 28, 90, 48}, "100", 36).ref<Text>();
    ui::onClick(ui::button(top, "PauseButton", {1800, 90, 90, 64}, "II"), targets.pause, "SetPause");
    ui::onClick(ui::button(top, "CameraButton", {1690, 90, 90, 64}, "CAM"), targets.input, "NextCamera");

    SceneObject& speedometer = ui::panel(top, "Speedometer", {810, 930, 300, 120});
    readout.speedText = ui::text(speedometer, "Value", {830, 936, 160, 76}, "0", 64).ref<Text>();
    ui::text(speedometer, "Unit", {990, 956, 100, 50}, "km/h", 30);
    readout.speedBar = ui::image(speedometer, "Bar", {830, 1018, 260, 18}, "speed_bar", 0.0f).ref<Image>();

    SceneObject& touch = ui::panel(canvas, "MobileControls", {0, 560, 1920, 520});
    hud.mobileControls = touch.ref();
    InputSystem& input = targets.input;
    holdButton(touch, "Throttle", {1690, 740, 190, 300}, input, {"Throttle", {}}, {"ThrottleRelease", {}});
    holdButton(touch, "Brake", {1470, 840, 190, 200}, input, {"Brake", Arg{true}}, {"Brake", Arg{false}});
    Button& reverse = ui::button(touch, "Reverse", {1500, 640, 130, 130});
    ui::onClick(reverse, input, "ToggleReversing");
    hud.reverseIcon = ui::image(reverse.object(), "Icon", {1515, 655, 100, 100}, "reverse_off").ref<Image>();
    // The horn sounds while held; a click is a short toot.
    Button& horn = holdButton(touch, "Horn", {580, 900, 130, 130}, targets.horn, {"HornOn", {}}, {"HornOff", {}});
    horn.onClick.clear();
    ui::onClick(horn, [horn = targets.horn.ref<Horn>()] {
        if (Horn* h = horn.get()) {
            h->HornOn();
            h->HornOff();
        }
    });

    SceneObject& arrows = touch.createChild("Arrows");
    hud.arrows = arrows.ref();
    holdButton(arrows, "Left", {40, 800, 220, 220}, input, {"Steer", Arg{0}}, {"SteerRelease", {}}, {"Steer", Arg{0}});
    holdButton(arrows, "Right", {300, 800, 220, 220}, input, {"Steer", Arg{1}}, {"SteerRelease", {}}, {"Steer", Arg{1}});

    Image& wheelImage = ui::image(touch, "SteeringWheel", {80, 620, 400, 400}, "steering_wheel");
    auto& wheel = wheelImage.object().add<SteeringWheel>();
    wheel.rect = wheelImage.rect;
    hud.wheel = wheelImage.object().ref();
    hud.steeringWheel = wheel.ref<SteeringWheel>();
    return hud;
}

}  // namespace th::content::level
