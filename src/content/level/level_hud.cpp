// The level's HUD (time, coins, fuel, pause and camera buttons) and the on-screen driving
// controls that the driving input shows in touch mode.
#include "content/level/hold_button.h"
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
    hud.timer = ui::text(top, "Timer", {860, 20, 200, 60}, "00:00", 48).ref<Text>();
    ui::image(top, "CoinIcon", {40, 28, 48, 48}, "coin");
    hud.score = ui::text(top, "Score", {100, 20, 300, 60}, "0", 44).ref<Text>();
    ui::image(top, "FuelIcon", {1440, 28, 48, 48}, "fuel");
    hud.fuel = ui::slider(top, "FuelSlider", {1500, 34, 300, 36}, 0, 101, 100).ref<Slider>();
    hud.fuelText = ui::text(top, "FuelText", {1810, 28, 90, 48}, "100", 36).ref<Text>();
    ui::onClick(ui::button(top, "PauseButton", {1800, 90, 90, 64}, "II"), targets.pause, "SetPause");
    ui::onClick(ui::button(top, "CameraButton", {1690, 90, 90, 64}, "CAM"), targets.input, "NextCamera");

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
