// Control-scheme setup and the per-frame hand-over of driving input to the truck.
#include "level/input_system.h"

#include <algorithm>

#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "kit/camera_switcher.h"
#include "kit/horn.h"
#include "kit/steering_wheel.h"
#include "kit/vehicle_controller.h"
#include "level/item_manager.h"
#include "level/level_controller.h"
#include "level/pause.h"
#include "progress/keys.h"

namespace th {

namespace {

// Turns the chosen control scheme into motor, steering and brake values and hands them to the
// truck once per update. The setup routine shows the controls for the stored scheme, then at the
// end of the frame finds the truck and the item manager; while no controller is found, updates do
// nothing. On-screen controls set the values through operations such as Throttle and Steer, the
// keyboard is polled, and tilt and the steering wheel are sampled in the update. CallStart refuels
// the truck and runs the setup again.
float lerp(float from, float to, float t) { return from + (to - from) * t; }

}  // namespace

Ref<InputSystem> InputSystem::mee;

void InputSystem::describe(TypeBuilder<InputSystem>& b) {
    b.field("controllType", &InputSystem::controllType)
        .field("autoSwitch", &InputSystem::autoSwitch)
        .field("controller", &InputSystem::controller)
        .field("motorInput", &InputSystem::motorInput)
        .field("steerInput", &InputSystem::steerInput)
        .field("handBrake", &InputSystem::handBrake)
        .field("reversing", &InputSystem::reversing)
        .field("reverseImage", &InputSystem::reverseImage)
        .field("reverseOffSprite", &InputSystem::reverseOffSprite)
        .field("reverseOnSprite", &InputSystem::reverseOnSprite)
        .field("steeringWheel", &InputSystem::steeringWheel)
        .field("sWheelControl", &InputSystem::sWheelControl)
        .field("sWheel", &InputSystem::sWheel)
        .field("arrowKeys", &InputSystem::arrowKeys)
        .field("mobileControlls", &InputSystem::mobileControlls)
        .field("accelSensibility", &InputSystem::accelSensibility)
        .field("accelSmooth", &InputSystem::accelSmooth)
        .field("curAc", &InputSystem::curAc)
        .field("GetAxisH", &InputSystem::GetAxisH)
        .field("accelInput", &InputSystem::accelInput)
        .field("hornComponent", &InputSystem::hornComponent)
        .field("manager", &InputSystem::manager)
        .op("CallStart", &InputSystem::CallStart)
        .op("Throttle", &InputSystem::Throttle)
        .op("ThrottleRelease", &InputSystem::ThrottleRelease)
        .op("Steer", &InputSystem::Steer)
        .op("SteerRelease", &InputSystem::SteerRelease)
        .op("Brake", &InputSystem::Brake)
        .op("ToggleReversing", &InputSystem::ToggleReversing)
        .op("NextCamera", &InputSystem::NextCamera)
        .staticField("mee", &mee)
        .statics([] { mee = {}; });
}

void InputSystem::onCreate() { mee = ref<InputSystem>(); }

void InputSystem::onStart() { startRoutine(setup()); }

Routine InputSystem::setup() {
    Horn* horn = object().get<Horn>();
    hornComponent = horn ? horn->ref<Horn>() : Ref<Horn>{};
    // A target that is not assigned is skipped, so a scene may leave out some of the controls.
    auto show = [](ObjectRef& target, bool on) {
        if (SceneObject* o = target.get()) o->setActive(on);
    };
    // Each test reads the stored scheme anew; the flags are only ever set here.
    if (prefs().getInt(keys::Controll.name) == kArrows) {
        show(sWheel, false);
        show(arrowKeys, true);
        sWheelControl = false;
    }
    if (prefs().getInt(keys::Controll.name) == kWheel) {
        show(sWheel, true);
        show(arrowKeys, false);
        sWheelControl = true;
    }
    if (prefs().getInt(keys::Controll.name) == kTilt) {
        show(sWheel, false);
        show(arrowKeys, false);
        accelInput = true;
    }

    // A truck created in this same frame exists by the end of it.
    co_await EndOfFrame{};
    VehicleController* vehicle = runtime().findObjectOfType<VehicleController>();
    // Stored even when no vehicle was found: the empty reference clears an old one and makes
    // updates skip their work.
    controller = vehicle ? vehicle->ref<VehicleController>() : Ref<VehicleController>{};
    ItemManager* found = runtime().findObjectOfType<ItemManager>();
    manager = found ? found->ref<ItemManager>() : Ref<ItemManager>{};
    // The Mobile type also keeps readKeyboard from running, which would otherwise overwrite the
    // touch values in every update.
    if (autoSwitch) controllType = InputType::Mobile;
    show(mobileControlls, controllType == InputType::Mobile);
}

void InputSystem::CallStart() {
    // The setup finds the manager only at the end of its frame, so a call before that has to look
    // for it here.
    if (!manager)
        if (ItemManager* found = runtime().findObjectOfType<ItemManager>())
            manager = found->ref<ItemManager>();
    if (ItemManager* m = manager.get()) {
        m->TotalFuel = kRespawnFuel;
        m->Timepause = false;
        // A truck that ran dry before it failed comes back with a full tank: its out-of-fuel
        // panel and slow motion end with it.
        m->closeOutOfFuelPanel();
    }
    if (LevelController* lc = LevelController::instance.get())
        if (Text* timer = lc->timerText.get()) timer->object().setActive(true);
    // Looks for the truck again at the end of the frame, so a controller that has changed by then
    // is picked up.
    startRoutine(setup());
}

void InputSystem::onUpdate() {
    VehicleController* vehicle = controller.get();
    if (!vehicle) return;
    const float dt = deltaTime();
    if (accelInput) {
        const Vec3 target = input().acceleration();
        // The share of the remaining distance covered in this update: with dt 0.02 and accelSmooth
        // 0.1 it is 0.2, a fifth of the way. The clamp stops a long frame from overshooting the
        // target, and a smoothing of zero takes the reading directly instead of dividing by zero.
        const float t = accelSmooth > 0 ? std::clamp(dt / accelSmooth, 0.0f, 1.0f) : 1.0f;
        curAc = {lerp(curAc.x, target.x, t), lerp(curAc.y, target.y, t), lerp(curAc.z, target.z, t)};
        // With a sensibility of 2, a tilt of 0.3 steers 0.6, while 0.6 would give 1.2 and is held
        // at 1.
        GetAxisH = std::clamp(curAc.x * accelSensibility, -1.0f, 1.0f);
        steerInput = GetAxisH;
    }
    // The order sets the priority: the wheel replaces a tilt value from above, and the keyboard
    // below replaces both.
    if (sWheelControl)
        if (SteeringWheel* wheel = steeringWheel.get()) steerInput = wheel->clampedValue();
    if (controllType == InputType::Keyboard) readKeyboard();
    // Sent in every update, so a value set by a button stays in force until something changes it.
    vehicle->Move(motorInput, steerInput, handBrake ? 1.0f : 0.0f);
}

void InputSystem::readKeyboard() {
    const Input& in = input();
    const float vertical = in.axis("Vertical");
    // The axis only switches the motor on: 0.4 gives the full 1, or -1 when reversing. Pulling it
    // back does not reverse but brakes, two lines down.
    motorInput = vertical > 0 ? (reversing ? -1.0f : 1.0f) : 0.0f;
    steerInput = in.axis("Horizontal");
    handBrake = in.key("Space") || vertical < 0;
    // Reacts to the press and not to the held key, which would flip the direction in every update.
    if (in.keyDown("R")) {
        reversing = !reversing;
        showReverseIcon();
    }
    if (in.key("Escape"))
        if (Pause* pause = object().get<Pause>()) pause->SetPause();
    Horn* horn = hornComponent.get();
    if (horn && in.key("H")) horn->HornOn();
    if (horn && (in.keyUp("H") || in.keyUp("Space"))) horn->HornOff();
    if (in.keyDown("C")) NextCamera();
}

void InputSystem::showReverseIcon() {
    if (Image* icon = reverseImage.get()) icon->sprite = reversing ? reverseOnSprite : reverseOffSprite;
}

// The direction is read at the time of the call; toggling reverse does not itself change
// motorInput.
void InputSystem::Throttle() { motorInput = reversing ? -1.0f : 1.0f; }

void InputSystem::ThrottleRelease() {
    // In the other modes a release leaves the motor value alone; with the keyboard it is rewritten
    // in each update anyway.
    if (controllType == InputType::Mobile) motorInput = 0;
}

// Zero steers towards -1, anything else towards 1. Each call covers only part of the remaining
// way, so it has to be repeated while the button is held: with a share of 0.1, steering from 0
// goes to 0.1 and then to 0.19. The cap of 1 keeps a long frame from passing the target.
void InputSystem::Steer(int state) {
    const float target = state != 0 ? 1.0f : -1.0f;
    steerInput = lerp(steerInput, target, std::min(deltaTime() * kSteerRate, 1.0f));
}

void InputSystem::SteerRelease() {
    // Steering returns to the centre at once, unlike the gradual approach in Steer.
    if (controllType == InputType::Mobile) steerInput = 0;
}

void InputSystem::Brake(bool state) { handBrake = state; }

void InputSystem::ToggleReversing() {
    reversing = !reversing;
    showReverseIcon();
}

void InputSystem::NextCamera() {
    // Looked up on each call, so no reference is kept to a switcher that may go away; without one
    // the call does nothing.
    if (CameraSwitcher* cameras = runtime().findObjectOfType<CameraSwitcher>()) cameras->Next();
}

}  // namespace th
