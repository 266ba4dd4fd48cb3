// The level scenes "MainLevel" (day) and "MainLevelNight" (night): every level of the game on
// the shared terrain, the truck spawner, the driving input, the HUD and the panels.
//
// Object tree (paths are stable: tests and console scripts use them):
//   Sun                      Light (bright by day, dim and blue at night)
//   Level                    LevelController (Levelobj = Level1..Level25), WorldEdge
//     Level<n>               inactive until the controller activates level "LevelID"
//       Route                LevelRoute: the road the autopilot drives, refuel pads beside it
//       Coins/Coin<i>        Item (tag "Item"), trigger sphere
//       Refuels/Refuel<i>    ItemTrigger, trigger box beside the road
//       SavePoints/SavePoint<i>  Savepoint_trig, trigger box across the road (level 3 on)
//         Savepos            respawn marker
//       FailAreas/<name>     LevelfailTrigger: the sea beyond the cliffs, the lakes
//       Finish               FinishTrigger, trigger box across the road
//   Scenery                  LevelLoader over five inactive variants (scenery.json): Pines,
//                            Birches, Rocks, Farm, Lakeside; the chosen one becomes a root
//   Manager                  ItemManager, AudioSource (its Alarm)
//   Controls                 InputSystem, Pause, Horn (+ HornSound, HornRelease)
//   Results                  Resultmanager
//   Ads                      TestMyAds (OutOfFuel's PageHook calls its lfpage when it opens)
//   App                      AppControls (drag turns CameraRig/FreeCamera)
//   SpawnPoint               where every level starts
//   Spawner                  VehicleSpawner (vehicles = the ten trucks)
//   CameraRig                CameraSwitcher: Main Camera, BonnetCamera, FreeCamera; each camera
//                            has the bloom effect and an EffectLoader, the bonnet and free
//                            cameras a SettingsLoader for their far distance
//   Display                  SettingsLoader (AmbientSound, Overlay, CameraRig/Main Camera)
//     AmbientSound           AudioSource (looped)
//     Overlay                switched off at start ("Overlay" is never stored)
//     FPS                    FPSDisplay
//   Autopilot                Autopilot (disabled), RouteAutopilot (Engage hands over)
//   Ghost                    GhostRecorder (records the run), GhostPlayback (follows the best
//                            run of this level and truck)
//     Body                   the ghost truck, shown once loaded: the stored truck's look, pale
//                            and see-through, with no collider (Body, WheelFL..WheelRR, Headlights)
//   Canvas
//     HUD                    HudReadout; FpsPlate, Timer, CoinIcon, Score, FinishDistance,
//                            FuelPadDistance, FuelIcon, FuelSlider, FuelText, PauseButton,
//                            CameraButton, Speedometer (Value, Unit, Bar); GhostGap (GhostGap on
//                            HUD: the time gap to the ghost, shown with it)
//     MobileControls         Throttle, Brake, Reverse (+ Icon), Horn, Arrows/Left,
//                            Arrows/Right, SteeringWheel
//     LevelComplete          NextLevelOffer; Title, BestTime, CurrentTime, Score, Retry, Next,
//                            Menu                                               (inactive)
//     LevelFail              Title, Retry, Menu                                 (inactive)
//     PauseMenu              Title, Score, Resume, Retry, Menu                  (inactive)
//     ResumeOffer            Title, Fill, Countdown, WatchVideo, GiveUp, Retry, Menu (inactive)
//     OutOfFuel              Title, Score, Retry, Menu                          (inactive)
//     Rating                 RateManager; Popup (inactive): see content/engagement/rate_prompt.h
// The truck ("Truck<n>", tag "Player") is created at the spawn point when the scene starts;
// content adds a "Collector" child to each truck: an untagged trigger that meets the coins, with
// the pick-up's sound.
#include <algorithm>

#include "ads/test_my_ads.h"
#include "content/engagement/rate_prompt.h"
#include "content/level/ghost_gap.h"
#include "content/level/desktop_controls.h"
#include "content/level/hud_readout.h"
#include "content/level/level_scene_parts.h"
#include "content/ui/page_hook.h"
#include "content/ui/ui_builder.h"
#include "content/level/route_autopilot.h"
#include "content/scene_builders.h"
#include "content/scene_names.h"
#include "engine/collider.h"
#include "engine/media.h"
#include "engine/prefs_store.h"
#include "kit/autopilot.h"
#include "level/ghost_playback.h"
#include "level/ghost_recorder.h"
#include "kit/bullet_world.h"
#include "kit/horn.h"
#include "kit/terrain.h"
#include "kit/truck_catalog.h"
#include "level/app_controls.h"
#include "level/input_system.h"
#include "level/item_manager.h"
#include "level/item_trigger.h"
#include "level/level_controller.h"
#include "level/pause.h"
#include "level/resultmanager.h"
#include "level/vehicle_spawner.h"
#include "level/world_edge.h"
#include "progress/keys.h"
#include "progress/fps_display.h"
#include "content/look/looks.h"

namespace th::content {
namespace {

// The collector reaches a little beyond the body, so a coin on the road meets it.
constexpr float kCollectorMargin = 0.3f;
// How far below the lowest ground a truck's body may sink before it has left the world.
constexpr float kBelowGround = 5.0f;
// The gap to the ghost, under the timer.
constexpr Rect kGhostGapRect{810, 116, 300, 44};

// Truck n from the kit, with the collector that picks up coins and the fuel interval of its
// upgrades handed to the level manager.
Template levelTruck(int number) {
    TruckTemplateOptions options;
    options.applyFuelInterval = &ItemManager::applyFuelInterval;
    Template base = truckTemplate(number, options);
    const TruckModel model = truckCatalog().trucks[std::size_t(number)];
    return makeTemplate(base->name, [base, model](SceneObject& root) {
        base->build(root);
        SceneObject& collector = root.createChild("Collector");
        const float m = kCollectorMargin;
        Collider::box(collector, model.chassisHalfExtents + Vec3{m, m, m}, true).center = {0, model.chassisLift, 0};
        auto& chime = collector.add<AudioSource>();
        chime.clip = "pickup";
        collector.add<ItemTrigger>().pickupSound = chime.ref<AudioSource>();
    });
}

void buildSun(Runtime& rt, bool night) {
    SceneObject& sun = rt.createObject("Sun");
    sun.transform().setRotation(Quat::euler(50, -30, 0));
    auto& light = sun.add<Light>();
    light.intensity = night ? 0.08f : 1.0f;
    light.color = night ? Color{0.55f, 0.65f, 1.0f, 1} : Color{1.0f, 0.96f, 0.88f, 1};
}

}  // namespace

void buildLevelScene(Runtime& rt, bool night) {
    auto terrain = sharedTerrain();
    rt.setPhysics(std::make_unique<BulletWorld>(terrain));
    const auto layout = levelLayout();
    buildSun(rt, night);

    SceneObject& managerObject = rt.createObject("Manager");
    auto& manager = managerObject.add<ItemManager>();
    auto& alarm = managerObject.add<AudioSource>();
    alarm.clip = "alarm";
    manager.Alarm = alarm.ref<AudioSource>();

    SceneObject& controls = rt.createObject("Controls");
    auto& input = controls.add<InputSystem>();
    auto& pause = controls.add<Pause>();
    auto& horn = controls.add<Horn>();
    // Phones show the touch controls; the autopilot (or a keyboard) switches to keyboard mode.
    input.controllType = InputType::Mobile;
    // A desktop player drives with the keyboard or a controller unless the on-screen buttons
    // were chosen.
    if (rt.services().find<DesktopControls>()) {
        const bool buttons = rt.prefs().getInt(keys::DesktopControls.name) == DesktopControls::kOnScreenButtons;
        input.controllType = buttons ? InputType::Mobile : InputType::Keyboard;
        input.autoSwitch = false;
    }
    input.reverseOffSprite = "reverse_off";
    input.reverseOnSprite = "reverse_on";

    SceneObject& canvas = rt.createObject("Canvas");
    const level::Hud hud = level::buildHud(canvas, {input, pause, horn});
    const level::Panels panels = level::buildPanels(canvas, pause);
    buildRatePrompt(canvas);  // opened by the ad policy

    manager.ScoreText = hud.score;
    manager.FuelSlider = hud.fuel;
    manager.FuelText = hud.fuelText;
    manager.finishMenu = panels.outOfFuel;
    manager.FinishMenuText = panels.outOfFuelScore;
    manager.bestTime = panels.bestTime;
    manager.currentTime = panels.currentTime;
    manager.lc_score = panels.completeScore;
    input.mobileControlls = hud.mobileControls;
    input.arrowKeys = hud.arrows;
    input.sWheel = hud.wheel;
    input.steeringWheel = hud.steeringWheel;
    input.reverseImage = hud.reverseIcon;
    input.manager = manager.ref<ItemManager>();
    pause.PauseMenu = panels.pauseMenu;
    pause.ScoreText = panels.pauseScore;
    pause.Resumepage = panels.resumeOffer;
    pause.Resumefillimg = panels.resumeFill;
    pause.Resumetimertext = panels.countdown;
    pause.manager = manager.ref<ItemManager>();

    rt.createObject("Results").add<Resultmanager>();

    // Ad placements: the finish and fail areas ask for their own ads; the out-of-fuel panel is
    // the one failure page that does not, so it carries the level-fail page hook.
    auto& ads = rt.createObject("Ads").add<TestMyAds>();
    if (SceneObject* outOfFuel = panels.outOfFuel.get()) {
        auto& hook = outOfFuel->add<PageHook>();
        hook.target = ads.ref<Behaviour>();
        hook.operation = "lfpage";
    }

    SceneObject& levels = rt.createObject("Level");
    auto& controller = levels.add<LevelController>();
    controller.timerText = hud.timer;
    controller.levelcompletepage = panels.complete;
    controller.levelfailpage = panels.fail;
    level::buildLevels(levels, controller, layout);
    // Below the sea floor, or past the last row of the ground, there is nothing to land on.
    auto& edge = levels.add<WorldEdge>();
    edge.floorHeight = terrain->minHeight() - kBelowGround;
    edge.halfExtent = terrain->halfExtent();

    level::buildScenery(rt.createObject("Scenery"), night);

    SceneObject& spawnPoint = rt.createObject("SpawnPoint");
    spawnPoint.transform().setPositionAndRotation(layout->spawnAt, Quat::euler(0, layout->spawnYaw, 0));
    auto& spawner = rt.createObject("Spawner").add<VehicleSpawner>();
    // The catalogue's order is the garage's: entry n is truck number n.
    for (std::size_t n = 0; n < truckCatalog().trucks.size(); ++n) spawner.vehicles.push_back(levelTruck(int(n)));
    spawner.spawnPoint = spawnPoint.ref();

    SceneObject& rig = rt.instantiate(cameraRigTemplate(), layout->spawnAt, Quat::euler(0, layout->spawnYaw, 0));
    level::buildDisplay(rt.createObject("Display"), rig, night);
    if (HudReadout* readout = hud.readout.get()) {
        readout->manager = manager.ref<ItemManager>();
        if (SceneObject* fps = rt.findPath("Display/FPS")) readout->fpsDisplay = fps->get<FPSDisplay>()->ref<FPSDisplay>();
    }
    auto& app = rt.createObject("App").add<AppControls>();
    app.sceneName = std::string(kMenuScene);
    app.cameraControl = true;
    if (SceneObject* free = rig.child("FreeCamera")) app.camera = free->ref();

    SceneObject& pilotObject = rt.createObject("Autopilot");
    auto& pilot = pilotObject.add<Autopilot>();
    pilot.cruiseKmh = layout->autopilot.cruiseKmh;
    pilot.setEnabled(false);
    auto& route = pilotObject.add<RouteAutopilot>();
    route.autopilot = pilot.ref<Autopilot>();
    route.refuelStopSeconds = layout->autopilot.refuelStopSeconds;

    SceneObject& ghost = rt.createObject("Ghost");
    ghost.transform().setPositionAndRotation(layout->spawnAt, Quat::euler(0, layout->spawnYaw, 0));
    ghost.add<GhostRecorder>();
    auto& playback = ghost.add<GhostPlayback>();
    // The ghost is of the stored truck: the store keeps one ghost per level and truck.
    SceneObject& ghostBody = ghost.createChild("Body");
    playback.body = ghostBody.ref();
    playback.wheels = look::dressGhostTruck(ghostBody, rt.prefs().getInt(keys::TruckID.name));
    if (SceneObject* top = canvas.child("HUD")) {
        Text& gapText = ui::text(*top, "GhostGap", kGhostGapRect, "", 36);
        gapText.object().setActive(false);  // shown by the gap while the ghost is
        auto& gap = top->add<GhostGap>();
        gap.text = gapText.ref<Text>();
        gap.playback = playback.ref<GhostPlayback>();
    }

    look::dressLevelScene({rt, levels, canvas, spawner});

    // Keys on the desktop: the HUD and the touch controls are for driving (the arrows steer, not
    // move between them); Escape pauses, resumes, and on a result panel leaves for the menu.
    if (SceneObject* top = canvas.child("HUD")) ui::drivingControls(*top);
    if (SceneObject* touch = hud.mobileControls.get()) ui::drivingControls(*touch);
    ui::cancelButtons(rt, {"Canvas/HUD/PauseButton", "Canvas/PauseMenu/Resume", "Canvas/LevelComplete/Menu",
                           "Canvas/LevelFail/Menu", "Canvas/OutOfFuel/Menu", "Canvas/ResumeOffer/GiveUp"});
}

}  // namespace th::content
