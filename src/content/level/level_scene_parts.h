// The pieces the level scene is built from; level_scene.cpp puts them together and wires them.
#pragma once

#include "content/level/level_layout.h"
#include "engine/runtime.h"
#include "engine/widgets.h"

namespace th {
class InputSystem;
class ItemManager;
class LevelController;
class Pause;
class Horn;
class SteeringWheel;
}  // namespace th

namespace th::content {
class HudReadout;
}

namespace th::content::level {

// The behaviours the interface's buttons call.
struct ButtonTargets {
    InputSystem& input;
    Pause& pause;
    Horn& horn;
};

// The HUD and the on-screen driving controls under the canvas.
struct Hud {
    Ref<Text> timer;
    Ref<Text> score;
    Ref<Slider> fuel;
    Ref<Text> fuelText;
    ObjectRef mobileControls;
    ObjectRef arrows;
    ObjectRef wheel;
    Ref<SteeringWheel> steeringWheel;
    Ref<Image> reverseIcon;
    Ref<HudReadout> readout;  // the caller wires its manager and frame-rate display
};
Hud buildHud(SceneObject& canvas, const ButtonTargets& targets);

// The result panels, the pause menu and the resume offer, all inactive as authored.
struct Panels {
    ObjectRef complete;
    Ref<Text> bestTime, currentTime, completeScore;
    ObjectRef fail;
    ObjectRef pauseMenu;
    Ref<Text> pauseScore;
    ObjectRef resumeOffer;
    Ref<Image> resumeFill;
    Ref<Text> countdown;
    ObjectRef outOfFuel;
    Ref<Text> outOfFuelScore;
};
Panels buildPanels(SceneObject& canvas, Pause& pause);

// Level objects "Level1".."LevelN" under root, inactive, listed in the controller's Levelobj.
void buildLevels(SceneObject& root, LevelController& controller, const std::shared_ptr<const LevelLayout>& layout);

// Five scenery variants under root for the LevelLoader on it, inactive.
void buildScenery(SceneObject& root, bool night);

// The display settings under display (ambient sound, overlay, frame-rate read-out and the
// loader that applies them), with bloom and the view distance on every camera of the rig.
void buildDisplay(SceneObject& display, SceneObject& rig, bool night);

}  // namespace th::content::level
