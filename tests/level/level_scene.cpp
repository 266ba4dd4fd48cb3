// The level-play test scenes and the helpers that drive a run.
#include "level_scene.h"

#include "ads/ad_data.h"
#include "engine/collider.h"
#include "engine/media.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/widgets.h"
#include "kit/horn.h"
#include "kit/steering_wheel.h"
#include "kit/upgrade_loader.h"
#include "kit/vehicle_controller.h"
#include "level/finish_trigger.h"
#include "level/input_system.h"
#include "level/item.h"
#include "level/item_manager.h"
#include "level/item_trigger.h"
#include "level/level_controller.h"
#include "level/level_loader.h"
#include "level/levelfail_trigger.h"
#include "level/pause.h"
#include "level/register_level_types.h"
#include "level/resultmanager.h"
#include "level/savepoint_trig.h"
#include "level/vehicle_spawner.h"
#include "progress/keys.h"
#include "platform/toast_service.h"
#include "services/my_toast.h"

namespace th::test {

namespace {

// Creates a child under parent and adds the component to it. The child's active state is set
// before the component is added, so a widget requested as inactive never has its component added
// to an active object. Callers keep the returned Ref to wire behaviours, while tests reach the
// same object by its path, such as "UI/Timer".
template <class W>
Ref<W> widget(SceneObject& parent, const std::string& name, bool active = true) {
    SceneObject& object = parent.createChild(name);
    object.setActive(active);
    // The template keyword is required because the type returned by add<W>() depends on W.
    return object.add<W>().template ref<W>();
}

// Makes a child with a one-unit box whose last argument is true, a flag that the truck's own box
// leaves out. The position is local to the parent. The level objects are never moved from where
// they are created, so for them it is also the place in the level.
SceneObject& trigger(SceneObject& parent, const std::string& name, Vec3 at,
                     const std::string& tag = "Untagged") {
    SceneObject& object = parent.createChild(name);
    object.setTag(tag);
    object.transform().setLocalPosition(at);
    Collider::box(object, {1, 1, 1}, true);
    return object;
}

// A truck: tagged "Player", a body and a collider, the kit's controller, and the pick-up
// collector that the level's pick-ups enter.
Template truckTemplate(int number) {
    return makeTemplate("Truck" + std::to_string(number), [](SceneObject& root) {
        root.setTag("Player");
        root.add<RigidBody>();
        Collider::box(root, {1, 1, 2});
        root.add<VehicleController>();
        root.add<ItemTrigger>();
        auto& upgrades = root.add<UpgradeLoader>();
        // Each table has one entry per upgrade level, 0 to 2. The fuel row is copied from
        // kFuelIntervals so that tests can compute burn times from the same numbers.
        upgrades.engineTable = {7000, 8000, 9000};
        upgrades.speedTable = {70, 80, 90};
        upgrades.fuelTable = {kFuelIntervals[0], kFuelIntervals[1], kFuelIntervals[2]};
    });
}

void buildLevelObject(SceneObject& level) {
    // The level is switched off before anything is added, so its triggers are all created under an
    // inactive parent. The five levels overlap in space, and only their active state keeps them
    // apart.
    level.setActive(false);
    trigger(level, "Finish", {0, 0, 500}).add<FinishTrigger>();
    trigger(level, "Fail", {0, -50, 0}).add<LevelfailTrigger>();
    trigger(level, "Refuel", {50, 0, 0}).add<ItemTrigger>();
    const Vec3 saves[] = {kSave1At, kSave2At};
    for (int i = 0; i < 2; ++i) {
        // The trigger stands 5 units further along z than its marker: Save1 is at (100, 2, 5) and
        // its marker at (100, 2, 0). A position check can therefore tell the marker from the
        // trigger that was entered.
        SceneObject& save = trigger(level, "Save" + std::to_string(i + 1), saves[i] + Vec3{0, 0, 5});
        SceneObject& marker = save.createChild("Marker");
        // This sets a world position, unlike trigger(), which sets a local one, so the parent's
        // 5-unit offset does not shift the marker. The parent must already be in place, because
        // moving it later would carry the marker along.
        marker.transform().setPosition(saves[i]);
        // Yaw is 30 degrees for the first marker and 60 for the second. The spawn point uses 90,
        // so a heading alone shows which of the three places was used.
        marker.transform().setRotation(Quat::euler(0, 30.0f * float(i + 1), 0));
        save.add<Savepoint_trig>().Savepos = marker.ref();
    }
    // Pickup1 stands at x = 10 and Pickup2 at x = 20. The numbering starts at 1 to match the
    // argument of LevelRun::collect.
    for (int i = 1; i <= 2; ++i)
        trigger(level, "Pickup" + std::to_string(i), {10.0f * float(i), 0, 0}, "Item").add<Item>().score =
            kPickupScore;
}

// Five scenery variants, inactive as authored, for the loader to choose from.
void buildSceneryOnly(Runtime& rt) {
    SceneObject& scenery = rt.createObject("Scenery");
    auto& loader = scenery.add<LevelLoader>();
    for (int i = 0; i < 5; ++i) {
        SceneObject& variant = scenery.createChild("Variant" + std::to_string(i));
        variant.setActive(false);
        loader.Levels.push_back(variant.ref());
    }
}

// Builds the whole scene in dependency order: widgets and panels first, then the behaviours that
// hold references to them. Object names are part of the contract, because tests look objects up by
// paths such as "UI/Resume/Fill", so a rename here breaks them.
void buildLevelScene(Runtime& rt) {
    SceneObject& ui = rt.createObject("UI");
    auto timer = widget<Text>(ui, "Timer");
    auto score = widget<Text>(ui, "Score");
    auto fuelSlider = widget<Slider>(ui, "FuelSlider");
    fuelSlider->maxValue = 101;
    auto fuelText = widget<Text>(ui, "FuelText");
    // The panels start inactive, so a test that finds one active knows the run opened it. Only the
    // Mobile group below stays active from the start.
    SceneObject& complete = ui.createChild("Complete");
    complete.setActive(false);
    SceneObject& failed = ui.createChild("Failed");
    failed.setActive(false);
    SceneObject& outOfFuel = ui.createChild("OutOfFuel");
    outOfFuel.setActive(false);
    SceneObject& pauseMenu = ui.createChild("PauseMenu");
    pauseMenu.setActive(false);
    SceneObject& resume = ui.createChild("Resume");
    resume.setActive(false);
    SceneObject& mobile = ui.createChild("Mobile");

    SceneObject& managerObject = rt.createObject("Manager");
    auto& manager = managerObject.add<ItemManager>();
    manager.ScoreText = score;
    manager.FuelSlider = fuelSlider;
    manager.FuelText = fuelText;
    // In this scene the manager's finish menu is the out-of-fuel panel. The page for a completed
    // level is Complete, which the level controller receives as levelcompletepage.
    manager.FinishMenuText = widget<Text>(outOfFuel, "Score");
    manager.finishMenu = outOfFuel.ref();
    manager.Alarm = managerObject.add<AudioSource>().ref<AudioSource>();
    manager.bestTime = widget<Text>(complete, "Best");
    manager.currentTime = widget<Text>(complete, "Current");
    manager.lc_score = widget<Text>(complete, "Score");

    SceneObject& levelRoot = rt.createObject("Level");
    auto& controller = levelRoot.add<LevelController>();
    controller.timerText = timer;
    controller.levelcompletepage = complete.ref();
    controller.levelfailpage = failed.ref();
    // Names count from 1 but the list counts from 0, so "Level3" is Levelobj[2].
    for (int n = 1; n <= kLevelCount; ++n) {
        SceneObject& level = levelRoot.createChild("Level" + std::to_string(n));
        buildLevelObject(level);
        controller.Levelobj.push_back(level.ref());
    }

    buildSceneryOnly(rt);

    SceneObject& controls = rt.createObject("Controls");
    auto& input = controls.add<InputSystem>();
    auto& pause = controls.add<Pause>();
    controls.add<Horn>();
    input.mobileControlls = mobile.ref();
    SceneObject& wheel = mobile.createChild("Wheel");
    input.sWheel = wheel.ref();
    input.steeringWheel = wheel.add<SteeringWheel>().ref<SteeringWheel>();
    input.arrowKeys = mobile.createChild("Arrows").ref();
    input.reverseImage = widget<Image>(mobile, "Reverse");
    input.reverseOffSprite = "reverse_off";
    input.reverseOnSprite = "reverse_on";
    pause.PauseMenu = pauseMenu.ref();
    pause.ScoreText = widget<Text>(pauseMenu, "Score");
    pause.Resumepage = resume.ref();
    pause.Resumefillimg = widget<Image>(resume, "Fill");
    pause.Resumetimertext = widget<Text>(resume, "Count");

    SceneObject& spawnerObject = rt.createObject("Spawner");
    SceneObject& spawnPoint = spawnerObject.createChild("SpawnPoint");
    spawnPoint.transform().setPosition(kSpawnAt);
    spawnPoint.transform().setRotation(Quat::euler(0, 90, 0));
    auto& spawner = spawnerObject.add<VehicleSpawner>();
    spawner.vehicles = {truckTemplate(0), truckTemplate(1)};
    spawner.spawnPoint = spawnPoint.ref();

    rt.createObject("Results").add<Resultmanager>();
}


}  // namespace

// An empty child gives the level object itself without a trailing slash: levelPath(3, "") is
// "Level/Level3".
std::string levelPath(int level, const std::string& child) {
    return "Level/Level" + std::to_string(level) + (child.empty() ? "" : "/" + child);
}

void installLevelScenes(Runtime& rt) {
    // Types are registered before the scenes that use them. The builders passed below are only
    // stored here, and each runs when its scene is loaded.
    registerLevelTypes();
    rt.addScene("Boot", 0, [](Runtime&) {});
    rt.addScene("Menu", 1, [](Runtime& r) { r.createObject("MenuRoot"); });
    rt.addScene(kLevelScene, 2, buildLevelScene);
    rt.addScene("GarageLevel", 3, buildSceneryOnly);
    rt.addScene("MenuLevel", 4, buildSceneryOnly);
    rt.addScene("DesertRun", 5, buildSceneryOnly);
}

void installAdAndToast(GameFixture& fx) {
    SceneObject& object = fx.rt().createObject("Persistent");
    // The object has to outlive scene loads because LevelRun::load replaces the scene after this
    // call. Otherwise the two static references set below would lose their targets.
    fx.rt().keepAcrossLoads(object);
    AdData::mee = object.add<AdData>().ref<AdData>();
    MyToast::mee = object.add<MyToast>().ref<MyToast>();
    fx.rt().services().provide<ToastService>(std::make_shared<FakeToasts>());
}

// Both choices are written to the prefs before the load, so the new scene finds them when it
// starts. The level is also remembered in level_, from which enter() and collect() build their
// paths; loading the scene some other way would leave that number behind.
void LevelRun::load(int level, int truck) {
    level_ = level;
    fx_.prefs().setInt(keys::LevelID.name, level);
    fx_.prefs().setInt(keys::TruckID.name, truck);
    fx_.loadNow(kLevelScene);
}

void LevelRun::start(int level, int truck) {
    load(level, truck);
    fx_.frames(1);
}

// Looks the truck up afresh on every call, because a fail removes it and a respawn creates
// another. A pointer kept across either event would be stale.
SceneObject* LevelRun::truck() { return fx_.rt().findWithTag("Player"); }

void LevelRun::enter(const std::string& name) {
    SceneObject* t = truck();
    // A failed ASSERT returns from this helper only, and the calling test carries on.
    ASSERT_NE(t, nullptr) << "no truck";
    fx_.enterTrigger(*t, fx_.get(levelPath(level_, name)));
}

void LevelRun::collect(int pickup) {
    SceneObject* t = truck();
    ASSERT_NE(t, nullptr) << "no truck";
    // The order is the reverse of enter(): here the pick-up is the object that moves, and the
    // truck's collector is the trigger it enters.
    fx_.enterTrigger(fx_.get(levelPath(level_, "Pickup" + std::to_string(pickup))), *t);
}

}  // namespace th::test
