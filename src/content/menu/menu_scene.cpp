// The menu scene (build index 1): level map, garage with upgrades, settings, and the scene-wide
// display behaviours, from assets/menu.json and the kit's truck catalogue.
//
// Object tree (names are stable: tests and console scripts address them by path):
//   Menu                         MainUtility (first-run defaults, button actions), MainMenu,
//                                SettingsLoader, LightManager
//     Main Camera  (MainCamera)  Camera, ImageEffect "Bloom", EffectLoader, LookAt (the stand)
//     Sun                        Light, LightShaft (aimed by LightManager)
//     AmbientSound               AudioSource
//     Overlay                    switched off at start ("Overlay" is never stored)
//     FPS                        FPSDisplay
//     Results                    Resultmanager: pays the coins of a rewarded video watched here
//     LevelMap                   LevelSelect, TobeActive (-> MapBar); the scrolled content
//       Level1 .. Level25        Button -> SelectLevel(n); "Label", "Lock", "Best" (MM:SS)
//     MapBar                     the map's fixed bar, shown with the map
//       Coins, NightMode (Toggle), Reward (video, hidden as authored), Settings, Quit, Privacy
//     Garage                     UpgradeSystem, VehicleSelect (in that order); inactive
//       Title, Coins, Stand/Point, PriceTag/Value, Lock, Buy, Play, Prev, Next, Back,
//       UpgradeButton
//       Colors                   ColorPicker; Color0 .. Color7 -> SetColor(i)
//       Upgrades                 the upgrade rows, toggled by UpgradeButton; inactive
//         Coins, Engine|Speed|Fuel/{Name, Level, Price, Buy}, Reward (hidden), Close
//     Settings                   SettingsMenu, ControlSelection; inactive
//       AmbientSound, Bloom, ShowFPS, ColorGrading, Fog (Toggles), ViewDistance (Slider),
//       Quality/<name>, Resolution/R506|R720|R1080, Controls/Arrows|Wheel|Tilt, Close
//     Loading                    overlay while a level scene loads; inactive
//   Menu also carries TestMyAds and the page hooks (PageHook): Menupage on the menu's start,
//   lspage whenever the level map opens, uppage whenever the upgrade rows open.
//     LevelMap/DiscountPopup     DiscountPopHandler's D_pop (on LevelMap); Title, Text, Close
//     Rating                     RateManager; Popup (Rateobjj, inactive) with Stars (Star0..4,
//                                Submit) and Close: see content/engagement/rate_prompt.h
//     AdTest                     the ad test panel (TestMyAds controls); inactive, opened from
//                                Settings/AdTest, which shows only with the developer setting
// The truck on the stand is a root object "Truck<n>" (tag "Player") made by the garage.
#include "content/look/looks.h"
#include "content/menu/menu_parts.h"
#include "content/scene_builders.h"
#include "content/scene_names.h"
#include "content/ui/ui_builder.h"
#include "engine/media.h"
#include "engine/runtime.h"
#include "level/resultmanager.h"
#include "progress/effect_loader.h"
#include "progress/fps_display.h"
#include "progress/level_select.h"
#include "progress/light_manager.h"
#include "progress/look_at.h"
#include "progress/main_menu.h"
#include "progress/main_utility.h"
#include "progress/settings_loader.h"
#include "progress/vehicle_select.h"

namespace th::content {

namespace {

// Camera, light, ambient sound, overlay and frame-rate read-out; returns the camera object.
SceneObject& buildDisplay(SceneObject& root) {
    SceneObject& cameraObject = root.createChild("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().setPosition({0, 2.2f, -7.5f});
    cameraObject.add<Camera>();
    cameraObject.add<ImageEffect>().effect = "Bloom";
    cameraObject.add<EffectLoader>();

    SceneObject& sun = root.createChild("Sun");
    sun.transform().setPosition({30, 40, 20});
    sun.add<Light>();
    LightShaft& shaft = sun.add<LightShaft>();

    auto& ambient = root.createChild("AmbientSound").add<AudioSource>();
    ambient.clip = "menu_ambience";
    ambient.loop = true;
    ambient.volume = 0.45f;  // under the clicks of the buttons

    auto& settings = root.add<SettingsLoader>();
    settings.AmbiantSound = ambient.ref<AudioSource>();
    settings.overlay = ui::panel(root, "Overlay").ref();
    settings.mainCamera = cameraObject.get<Camera>()->ref<Camera>();

    root.add<LightManager>().lighShaft = {shaft.ref<LightShaft>()};
    root.createChild("FPS").add<FPSDisplay>();
    return cameraObject;
}

}  // namespace

void buildMenuScene(Runtime& runtime) {
    const MenuData data = menuData();
    SceneObject& root = runtime.createObject(menu::kRoot);
    auto& utility = root.add<MainUtility>();
    utility.startingScore = data.startingScore;
    utility.developerKeys = data.developerKeys;
    auto& mainMenu = root.add<MainMenu>();
    menu::MenuContext context{data, root, utility, mainMenu};

    SceneObject& camera = buildDisplay(root);
    LevelSelect& map = menu::buildLevelMap(context);
    VehicleSelect& garage = menu::buildGarage(context);
    map.CarSelectMenu = garage.object().ref();
    garage.LevelNameDay = std::string(kDayLevelScene);
    garage.LevelNameNight = std::string(kNightLevelScene);
    camera.add<LookAt>().target = garage.point;
    SceneObject& settings = menu::buildSettingsPanel(context);
    menu::buildAdPlacements(context, map.object(), *runtime.findPath(menu::kUpgradesPath), settings);
    // The map's and the upgrade rows' video buttons pay through the reward receiver.
    root.createChild("Results").add<Resultmanager>();

    SceneObject& loading = ui::panel(root, "Loading", {0, 0, 1920, 1080}, false);
    ui::text(loading, "Text", {760, 500, 400, 80}, data.text("loading"), 48);
    garage.Loading = loading.ref();
    mainMenu.Loading = loading.ref();

    look::dressMenuScene(root, garage);
    // Escape on the level map asks to quit (the panels' Close and Back buttons are their own).
    ui::cancelButtons(runtime, {"Menu/MapBar/Quit"});
}

}  // namespace th::content
