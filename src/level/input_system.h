// Driving input: turns the chosen control scheme (arrows, steering wheel, tilt) or the keyboard
// into motor, steering and hand brake for the truck's vehicle controller every frame.
#pragma once

#include <string>

#include "engine/describe.h"
#include "engine/widgets.h"

namespace th {

class VehicleController;
class SteeringWheel;
class Horn;
class ItemManager;

enum class InputType : int { Keyboard = 0, Mobile = 1 };

class InputSystem : public Behaviour {
    TH_BEHAVIOUR(InputSystem)
   public:
    static void describe(TypeBuilder<InputSystem>& b);

    static Ref<InputSystem> mee;

    // Stored control schemes ("Controll").
    static constexpr int kArrows = 0;
    static constexpr int kWheel = 1;
    static constexpr int kTilt = 2;
    // Steer moves this fraction per second of frame time toward its target.
    static constexpr float kSteerRate = 34.0f;
    // Fuel after a respawn at a save point.
    static constexpr int kRespawnFuel = 100;

    InputType controllType = InputType::Keyboard;
    // Forces Mobile at setup.
    bool autoSwitch = false;
    Ref<VehicleController> controller;
    float motorInput = 0;
    float steerInput = 0;
    bool handBrake = false;
    bool reversing = false;
    Ref<Image> reverseImage;
    std::string reverseOffSprite;
    std::string reverseOnSprite;
    Ref<SteeringWheel> steeringWheel;
    bool sWheelControl = false;
    ObjectRef sWheel;
    ObjectRef arrowKeys;
    // The whole on-screen control panel.
    ObjectRef mobileControlls;
    float accelSensibility = 10;
    float accelSmooth = 0.5f;
    // Smoothed device acceleration.
    Vec3 curAc;
    float GetAxisH = 0;
    bool accelInput = false;
    Ref<Horn> hornComponent;
    Ref<ItemManager> manager;

    void CallStart();
    void Throttle();
    void ThrottleRelease();
    void Steer(int state);
    void SteerRelease();
    void Brake(bool state);
    void ToggleReversing();
    void NextCamera();

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;

   private:
    // Applies the stored scheme, then connects to the truck at the end of the frame.
    Routine setup();
    void showReverseIcon();
    void readKeyboard();
};

}  // namespace th
