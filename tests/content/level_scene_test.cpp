// The level scenes as built: every level with its route and trigger areas, the trucks with their
// coin collector, the panels' ways out, the on-screen controls, day and night.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/level/level_route.h"
#include "engine/collider.h"
#include "engine/input.h"
#include "engine/media.h"
#include "engine/render.h"
#include "kit/camera_switcher.h"
#include "kit/horn.h"
#include "kit/terrain.h"
#include "kit/truck_catalog.h"
#include "kit/vehicle_controller.h"
#include "level/app_controls.h"
#include "level/finish_trigger.h"
#include "level/input_system.h"
#include "level/item.h"
#include "level/item_manager.h"
#include "level/item_trigger.h"
#include "level/level_controller.h"
#include "level/level_loader.h"
#include "level/levelfail_trigger.h"
#include "level/pause.h"
#include "level/savepoint_trig.h"
#include "level/vehicle_spawner.h"
#include "progress/fps_display.h"
#include "level_fixture.h"

namespace th::test {
namespace {

// The least distance in metres from the spawn point to the surface of a trigger. It is measured to
// the surface and not the centre, so a sphere of radius 2 must be centred at least 27 m away.
constexpr float kSpawnReach = 25.0f;

// Distance from a point to a collider's surface (0 inside).
float distanceTo(const Collider& c, Vec3 p) {
    // A shape other than a sphere is measured as a box with its own half extents and its object's
    // rotation.
    const Vec3 centre = c.worldCenter();
    // Inside the sphere the difference is negative, and the max turns it into 0.
    if (c.shape == Collider::Shape::Sphere) return std::max((p - centre).length() - c.radius, 0.0f);
    // Undoing the object's rotation lines the box up with the axes, so each axis can be handled by
    // itself.
    const Vec3 local = c.object().transform().rotation().inverse().rotate(p - centre);
    // How far the point lies beyond the box on each axis, 0 where it is within the faces. For half
    // extents (2, 1, 2) and a local point (5, 0, 6) this is (3, 0, 4), which makes the distance 5.
    const Vec3 out{std::max(std::fabs(local.x) - c.halfExtents.x, 0.0f), std::max(std::fabs(local.y) - c.halfExtents.y, 0.0f),
                   std::max(std::fabs(local.z) - c.halfExtents.z, 0.0f)};
    return out.length();
}

// Lists the objects under a named group of a level. A missing group gives an empty list, just like
// an empty group, so callers that need members check for emptiness. The pointers are borrowed from
// the scene and are good only while the level exists.
std::vector<SceneObject*> childrenOf(SceneObject& level, const char* group) {
    std::vector<SceneObject*> out;
    if (SceneObject* g = level.child(group))
        for (const auto& c : g->children()) out.push_back(c.get());
    return out;
}

TEST(LevelSceneTest, EveryLevelHasItsRouteCoinsPadsFailAreasAndFinish) {
    GameFixture fx(gameContent());
    startLevel(fx, 1);
    auto* lc = fx.rt().findObjectOfType<LevelController>();
    ASSERT_NE(lc, nullptr);
    ASSERT_EQ(lc->Levelobj.size(), 25u);
    const Vec3 spawn = fx.get("SpawnPoint").transform().position();
    // Starting from 0 makes the first comparison demand a positive length; after that each level
    // must be strictly longer than the one before it.
    float lastLength = 0;
    for (int n = 1; n <= 25; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        // Level numbers start at 1 and the list at 0, so level 25 is entry 24.
        SceneObject* level = lc->Levelobj[std::size_t(n - 1)].get();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->name(), "Level" + std::to_string(n));
        // Level 1 was chosen, so it alone is switched on; the other levels are present but
        // inactive.
        EXPECT_EQ(level->activeSelf(), n == 1);
        const auto* route = level->child("Route")->get<content::LevelRoute>();
        ASSERT_NE(route, nullptr);
        EXPECT_GT(route->length, lastLength);
        lastLength = route->length;

        const auto coins = childrenOf(*level, "Coins");
        EXPECT_FALSE(coins.empty());
        for (SceneObject* coin : coins) {
            EXPECT_TRUE(coin->compareTag("Item"));
            ASSERT_NE(coin->get<Item>(), nullptr);
            EXPECT_GT(coin->get<Item>()->score, 0);
            EXPECT_TRUE(coin->get<Collider>()->isTrigger);
        }
        const auto pads = childrenOf(*level, "Refuels");
        // The route carries its own count of pads, which has to agree with the pads actually
        // placed in the scene.
        EXPECT_EQ(int(pads.size()), route->refuelPads);
        EXPECT_FALSE(pads.empty());
        for (SceneObject* pad : pads) EXPECT_NE(pad->get<ItemTrigger>(), nullptr);
        const auto saves = childrenOf(*level, "SavePoints");
        // Levels 1 and 2 have no save points and each level from 3 on has at least one, which is
        // why the tests about save-point runs in this file start level 3.
        EXPECT_EQ(saves.empty(), n < 3);
        for (SceneObject* save : saves) {
            ASSERT_NE(save->get<Savepoint_trig>(), nullptr);
            // Each save point must refer to its own child; a reference to another save point's
            // Savepos would fail here.
            EXPECT_EQ(save->get<Savepoint_trig>()->Savepos.get(), save->child("Savepos"));
        }
        const auto fails = childrenOf(*level, "FailAreas");
        EXPECT_FALSE(fails.empty());
        for (SceneObject* fail : fails) EXPECT_NE(fail->get<LevelfailTrigger>(), nullptr);
        ASSERT_NE(level->child("Finish"), nullptr);
        EXPECT_NE(level->child("Finish")->get<FinishTrigger>(), nullptr);

        // Nothing collectable or triggering within reach of the spawn point.
        for (Collider* c : level->getAllInChildren<Collider>(true)) {
            EXPECT_TRUE(c->isTrigger) << c->object().path();
            EXPECT_GE(distanceTo(*c, spawn), kSpawnReach) << c->object().path();
        }
    }
}

// The sparkle is render data the window draws; here only its count of bursts is read.
TEST(LevelSceneTest, ACoinSparklesOnceEachTimeItIsTaken) {
    GameFixture fx(gameContent());
    startLevel(fx, 1);
    auto* lc = fx.rt().findObjectOfType<LevelController>();
    ASSERT_NE(lc, nullptr);
    const auto coins = childrenOf(*lc->Levelobj[0].get(), "Coins");
    // The second coin is the control: it must stay at 0 while the first one is taken.
    ASSERT_GE(coins.size(), 2u);
    auto bursts = [](SceneObject* coin) { return coin->get<ParticleBurst>()->bursts; };
    Item* first = coins[0]->get<Item>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(coins[0]->get<ParticleBurst>(), nullptr);
    // Lets the scene run with the coin untaken, so that the count starts from a known 0 before the
    // flag changes.
    fx.frames(2);
    EXPECT_EQ(bursts(coins[0]), 0);
    first->taken = true;
    // The flag stays up for three frames and still only one burst may be counted: it is the change
    // to taken that counts, not the state.
    fx.frames(3);
    EXPECT_EQ(bursts(coins[0]), 1);
    EXPECT_EQ(bursts(coins[1]), 0);
    first->taken = false;  // collectable again, as ReScore leaves it
    // A frame has to pass with the flag down. Setting it to false and back to true between two
    // frames would leave nothing to notice, and the second burst would not come.
    fx.frames(1);
    first->taken = true;
    fx.frames(1);
    EXPECT_EQ(bursts(coins[0]), 2);
}

TEST(LevelSceneTest, TrucksAreTheCatalogueInGarageOrderEachWithAnUntaggedCollector) {
    GameFixture fx(gameContent());
    startLevel(fx, 1);
    auto* spawner = fx.rt().findObjectOfType<VehicleSpawner>();
    ASSERT_NE(spawner, nullptr);
    // The tests index both lists with the same number, so the spawner must hold one entry for each
    // truck in the catalogue, in the same order.
    ASSERT_EQ(spawner->vehicles.size(), truckCatalog().trucks.size());
    ASSERT_EQ(spawner->vehicles.size(), 10u);
    for (std::size_t n = 0; n < spawner->vehicles.size(); ++n) {
        SCOPED_TRACE("truck " + std::to_string(n));
        // Each truck is put 10 m above the one before, from 200 m for truck 0 to 290 m for truck
        // 9, clear of the others and of the player's truck on the ground.
        SceneObject& truck = fx.rt().instantiate(spawner->vehicles[n], {0, 200.0f + float(n) * 10, 0}, {});
        EXPECT_EQ(truck.name(), "Truck" + std::to_string(n));
        EXPECT_TRUE(truck.compareTag("Player"));
        EXPECT_FLOAT_EQ(truck.get<VehicleController>()->enginePower, truckCatalog().trucks[n].enginePower);
        SceneObject* collector = truck.child("Collector");
        ASSERT_NE(collector, nullptr);
        // The truck itself has the Player tag. Its collector must not share it, so that a check
        // for that tag on the collector's object does not take it for the truck.
        EXPECT_TRUE(collector->compareTag("Untagged"));
        EXPECT_TRUE(collector->get<Collider>()->isTrigger);
        EXPECT_NE(collector->get<ItemTrigger>(), nullptr);
        truck.destroy();
    }
    // The trucks made above were tagged Player too. A frame runs after they are destroyed, before
    // the search by tag, so that the search finds the spawned truck.
    fx.frames(1);
    // The stored truck stands at the spawn point.
    SceneObject* truck = fx.rt().findWithTag("Player");
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->name(), "Truck0");
    const Vec3 at = truck->transform().position(), spawn = fx.get("SpawnPoint").transform().position();
    // The first truck made above was also called Truck0, so the place is what identifies the
    // spawned one. Height is left out, because only the position on the ground matters here.
    EXPECT_LT(std::hypot(at.x - spawn.x, at.z - spawn.z), 0.5f);
}

TEST(LevelSceneTest, BehavioursAreWiredToTheirWidgetsAndPanels) {
    GameFixture fx(gameContent());
    startLevel(fx, 1);
    auto* m = fx.rt().findObjectOfType<ItemManager>();
    auto* lc = fx.rt().findObjectOfType<LevelController>();
    auto* pause = fx.rt().findObjectOfType<Pause>();
    auto* input = fx.rt().findObjectOfType<InputSystem>();
    auto* app = fx.rt().findObjectOfType<AppControls>();
    // The table below reads through all five pointers as it is built, so the test has to stop here
    // if one is null.
    ASSERT_TRUE(m && lc && pause && input && app);
    // Each entry compares a behaviour's reference with the object found by its path, by identity,
    // so a widget of the right type in the wrong panel does not pass. The comparisons are done
    // before the loop, which then reports each wrong one by name.
    const std::pair<const char*, bool> wired[] = {
        {"ScoreText", m->ScoreText.get() == fx.get("Canvas/HUD/Score").get<Text>()},
        {"FuelSlider", m->FuelSlider.get() == fx.get("Canvas/HUD/FuelSlider").get<Slider>()},
        {"FuelText", m->FuelText.get() == fx.get("Canvas/HUD/FuelText").get<Text>()},
        {"finishMenu", m->finishMenu.get() == &fx.get("Canvas/OutOfFuel")},
        {"FinishMenuText", m->FinishMenuText.get() == fx.get("Canvas/OutOfFuel/Score").get<Text>()},
        {"bestTime", m->bestTime.get() == fx.get("Canvas/LevelComplete/BestTime").get<Text>()},
        {"currentTime", m->currentTime.get() == fx.get("Canvas/LevelComplete/CurrentTime").get<Text>()},
        {"lc_score", m->lc_score.get() == fx.get("Canvas/LevelComplete/Score").get<Text>()},
        {"Alarm", m->Alarm.get() != nullptr},
        {"timerText", lc->timerText.get() == fx.get("Canvas/HUD/Timer").get<Text>()},
        {"levelcompletepage", lc->levelcompletepage.get() == &fx.get("Canvas/LevelComplete")},
        {"levelfailpage", lc->levelfailpage.get() == &fx.get("Canvas/LevelFail")},
        {"PauseMenu", pause->PauseMenu.get() == &fx.get("Canvas/PauseMenu")},
        {"Pause.ScoreText", pause->ScoreText.get() == fx.get("Canvas/PauseMenu/Score").get<Text>()},
        {"Resumepage", pause->Resumepage.get() == &fx.get("Canvas/ResumeOffer")},
        {"Resumefillimg", pause->Resumefillimg.get() == fx.get("Canvas/ResumeOffer/Fill").get<Image>()},
        {"Resumetimertext", pause->Resumetimertext.get() == fx.get("Canvas/ResumeOffer/Countdown").get<Text>()},
        {"mobileControlls", input->mobileControlls.get() == &fx.get("Canvas/MobileControls")},
        {"arrowKeys", input->arrowKeys.get() == &fx.get("Canvas/MobileControls/Arrows")},
        {"sWheel", input->sWheel.get() == &fx.get("Canvas/MobileControls/SteeringWheel")},
        {"steeringWheel", input->steeringWheel.get() != nullptr},
        {"reverseImage", input->reverseImage.get() == fx.get("Canvas/MobileControls/Reverse/Icon").get<Image>()},
        {"hornComponent", input->hornComponent.get() == fx.get("Controls").get<Horn>()},
        {"Pause beside InputSystem", fx.get("Controls").get<Pause>() == pause},
        {"AppControls.camera", app->camera.get() == &fx.get("CameraRig/FreeCamera")},
    };
    for (const auto& [name, ok] : wired) EXPECT_TRUE(ok) << name;
}

// Each panel's ways out: Retry plays the level again, Menu goes to the menu scene. Both end a
// save-point run and restore normal time (the out-of-fuel panel slows it).
struct WayOut {
    // Both names are parts of a scene path: "LevelFail" and "Retry" press Canvas/LevelFail/Retry.
    const char* panel;
    const char* button;
};

class LevelPanelTest : public testing::TestWithParam<WayOut> {};

TEST_P(LevelPanelTest, LeadsBackToTheLevelOrTheMenu) {
    const WayOut w = GetParam();
    GameFixture fx(gameContent());
    startLevel(fx, 3);
    // The panel is opened by hand instead of by playing up to it, which lets one test body serve
    // all the panels.
    fx.get(std::string("Canvas/") + w.panel).setActive(true);
    // The slowed clock and the save-point flag are set on purpose. Left at their normal values,
    // the checks below would pass even if the button reset nothing.
    fx.rt().clock().setTimeScale(ItemManager::kOutOfFuelTimeScale);
    Pause::Playfromsavepoint = true;
    fx.press(std::string("Canvas/") + w.panel + "/" + w.button);
    // The scene is looked at only after a frame has run, which gives the button's scene change
    // time to happen.
    fx.frames(1);
    const bool retry = std::string(w.button) == "Retry";
    EXPECT_EQ(fx.rt().sceneName(), retry ? levelScene(false) : std::string(content::kMenuScene));
    EXPECT_FALSE(Pause::Playfromsavepoint);
    EXPECT_FLOAT_EQ(fx.rt().clock().timeScale(), 1.0f);
    // After a retry the scene has the same name as before, so the name alone does not show that
    // the level started again. The closed panel, which was opened above, does. The menu scene is
    // not asked for level objects.
    if (retry) {
        EXPECT_FALSE(fx.active(std::string("Canvas/") + w.panel));
        EXPECT_NE(fx.rt().findWithTag("Player"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPanel, LevelPanelTest,
                         testing::Values(WayOut{"LevelComplete", "Retry"}, WayOut{"LevelComplete", "Menu"},
                                         WayOut{"LevelFail", "Retry"}, WayOut{"LevelFail", "Menu"},
                                         WayOut{"PauseMenu", "Retry"}, WayOut{"PauseMenu", "Menu"},
                                         WayOut{"ResumeOffer", "Retry"}, WayOut{"ResumeOffer", "Menu"},
                                         WayOut{"OutOfFuel", "Retry"}, WayOut{"OutOfFuel", "Menu"}),
                         [](const testing::TestParamInfo<WayOut>& info) {
                             // Joins the two names, for example LevelCompleteRetry, which keeps
                             // the test names unique and free of characters that googletest does
                             // not accept.
                             return std::string(info.param.panel) + info.param.button;
                         });

TEST(LevelSceneTest, OnScreenControlsDriveTheInput) {
    GameFixture fx(gameContent());
    startLevel(fx, 1);
    auto* input = fx.rt().findObjectOfType<InputSystem>();
    ASSERT_NE(input, nullptr);
    // No control choice is stored by this test, so these are the defaults: touch controls with
    // arrows, and no steering wheel.
    EXPECT_EQ(input->controllType, InputType::Mobile);
    EXPECT_TRUE(fx.active("Canvas/MobileControls/Arrows"));
    EXPECT_FALSE(fx.active("Canvas/MobileControls/SteeringWheel"));
    // Works out the middle of a button from its rectangle: x 100 and width 80 give 140.
    auto centre = [&](const std::string& path) {
        const Rect r = fx.get(path).get<Button>()->rect;
        return std::pair{r.x + r.width / 2, r.y + r.height / 2};
    };
    // Leaves the pointer down after the frames have run, so each hold needs a letGo on the same
    // path before the next control is tried.
    auto hold = [&](const std::string& path, int frames) {
        const auto [x, y] = centre(path);
        fx.rt().input().pointerDown(x, y);
        fx.frames(frames);
    };
    // Runs a frame after the release, because the input values are read straight afterwards.
    auto letGo = [&](const std::string& path) {
        const auto [x, y] = centre(path);
        fx.rt().input().pointerUp(x, y);
        fx.frames(1);
    };

    // This press leaves the throttle on. The real pointer press and release that follow bring it
    // back to 0.
    fx.press("Canvas/MobileControls/Throttle");
    EXPECT_EQ(input->motorInput, 1.0f);
    hold("Canvas/MobileControls/Throttle", 1);
    letGo("Canvas/MobileControls/Throttle");
    EXPECT_EQ(input->motorInput, 0.0f);
    hold("Canvas/MobileControls/Brake", 1);
    EXPECT_TRUE(input->handBrake);
    letGo("Canvas/MobileControls/Brake");
    EXPECT_FALSE(input->handBrake);
    // Left is negative. Ten frames give the steering time to come close to its full value, whereas
    // one frame after the release it must be exactly 0.
    hold("Canvas/MobileControls/Arrows/Left", 10);
    EXPECT_LT(input->steerInput, -0.9f);
    letGo("Canvas/MobileControls/Arrows/Left");
    EXPECT_EQ(input->steerInput, 0.0f);
    fx.press("Canvas/MobileControls/Reverse");
    EXPECT_EQ(fx.get("Canvas/MobileControls/Reverse/Icon").get<Image>()->sprite, "reverse_on");
    fx.press("Canvas/MobileControls/Horn");
    EXPECT_EQ(fx.get("Controls/HornRelease").get<AudioSource>()->playCount(), 1);
    fx.press("Canvas/HUD/CameraButton");
    // The camera index starts from 0, so one press selects the second camera.
    EXPECT_EQ(fx.rt().findObjectOfType<CameraSwitcher>()->index, 1);
    fx.press("Canvas/HUD/PauseButton");
    EXPECT_TRUE(fx.active("Canvas/PauseMenu"));
    // The clock stands still while paused, yet the Resume button must still react and set the
    // scale back to 1.
    EXPECT_EQ(fx.rt().clock().timeScale(), 0.0f);
    fx.press("Canvas/PauseMenu/Resume");
    EXPECT_FALSE(fx.active("Canvas/PauseMenu"));
    EXPECT_EQ(fx.rt().clock().timeScale(), 1.0f);
}

// Several pointers at once: a finger on the throttle and the mouse on the right arrow both act.
// Letting go of the arrow and pressing it again within one frame keeps steering (the press was
// once dropped).
TEST(LevelSceneTest, TwoPointersHoldTheThrottleAndSteerAtOnce) {
    GameFixture fx(gameContent());
    startLevel(fx, 1);
    auto* input = fx.rt().findObjectOfType<InputSystem>();
    ASSERT_NE(input, nullptr);
    auto centre = [&](const std::string& path) {
        const Rect r = fx.get(path).get<Button>()->rect;
        return std::pair{r.x + r.width / 2, r.y + r.height / 2};
    };
    const auto [tx, ty] = centre("Canvas/MobileControls/Throttle");
    const auto [rx, ry] = centre("Canvas/MobileControls/Arrows/Right");
    Input& in = fx.rt().input();
    // The number 1 identifies the finger, and contactUp must be given the same one later. The
    // mouse is moved through its own calls without a number.
    in.contactDown(1, tx, ty);  // a finger
    in.pointerDown(rx, ry);     // the mouse
    fx.frames(10);
    EXPECT_EQ(input->motorInput, 1.0f);
    EXPECT_GT(input->steerInput, 0.9f);

    // Both events arrive before the next frame, so comparing only the state at the frames would
    // show an arrow that was held all along.
    in.pointerUp(rx, ry);
    in.pointerDown(rx, ry);
    fx.frames(1);
    // The bound is lower than the 0.9 used elsewhere, because just one frame has passed since the
    // new press; five more frames must bring the steering back above 0.9.
    EXPECT_GT(input->steerInput, 0.5f) << "the new press is seen";
    EXPECT_EQ(input->motorInput, 1.0f);
    fx.frames(5);
    EXPECT_GT(input->steerInput, 0.9f);

    // Lifting the finger may end only what the finger was holding. An input that kept a single
    // pressed state would drop the steering too.
    in.contactUp(1, tx, ty);
    fx.frames(1);
    EXPECT_EQ(input->motorInput, 0.0f);
    EXPECT_GT(input->steerInput, 0.9f) << "the mouse still holds the arrow";
    in.pointerUp(rx, ry);
    fx.frames(1);
    EXPECT_EQ(input->steerInput, 0.0f);
}

// A press that starts on the steering wheel steers; it once turned the free camera as well.
TEST(LevelSceneTest, APressOnTheSteeringWheelSteersWithoutTurningTheFreeCamera) {
    GameFixture fx(gameContent());
    // Stored before the level starts, so that the level comes up with the wheel in place of the
    // default arrows.
    fx.prefs().setInt(keys::Controll.name, InputSystem::kWheel);
    startLevel(fx, 1);
    fx.frames(1);
    ASSERT_TRUE(fx.active("Canvas/MobileControls/SteeringWheel"));
    const Rect wheel = fx.get("Canvas/MobileControls/SteeringWheel").get<Image>()->rect;
    const float cx = wheel.x + wheel.width / 2, cy = wheel.y + wheel.height / 2;
    // Taken before the pointer goes down, so that a turn on the very first frame of the press
    // would show as well.
    const Quat before = fx.get("CameraRig/FreeCamera").transform().rotation();
    // A quarter of the width from the centre is halfway to the rim, so the press starts on the
    // wheel and beside its hub.
    fx.rt().input().pointerDown(cx + wheel.width / 4, cy);
    fx.frames(1);
    for (int step = 1; step <= 6; ++step) {
        // Carries the pointer round the centre in six steps. On a wheel 200 wide it goes from (50,
        // 0) to (-10, 90) relative to the centre, about 96 degrees, which must give positive
        // steering, the same sign as the right arrow.
        fx.rt().input().pointerMove(cx + wheel.width / 4 - float(step) * 10, cy + float(step) * 15);
        fx.frames(1);
    }
    EXPECT_GT(fx.rt().findObjectOfType<InputSystem>()->steerInput, 0.1f);
    const Quat after = fx.get("CameraRig/FreeCamera").transform().rotation();
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.y, before.y);
    EXPECT_FLOAT_EQ(after.z, before.z);
    EXPECT_FLOAT_EQ(after.w, before.w);
}

// Giving up the resume offer closes it: its video button cannot be pressed under the fail panel.
TEST(LevelSceneTest, GivingUpClosesTheResumeOffer) {
    GameFixture fx(gameContent());
    startLevel(fx, 3);
    SceneObject* truck = fx.rt().findWithTag("Player");
    ASSERT_NE(truck, nullptr);
    Pause::Playfromsavepoint = true;  // a save point was reached
    // With the save-point flag set, entering a fail area brings up the resume offer first; the
    // fail panel follows once the player gives up.
    fx.enterTrigger(*truck, fx.get("Level/Level3/FailAreas/SeaNorth"));
    fx.frames(1);
    ASSERT_TRUE(fx.active("Canvas/ResumeOffer"));
    fx.press("Canvas/ResumeOffer/GiveUp");
    EXPECT_TRUE(fx.active("Canvas/LevelFail"));
    EXPECT_FALSE(fx.active("Canvas/ResumeOffer"));
    // press() reports whether the button took the press. It must refuse here, as the panel that
    // holds it is closed.
    EXPECT_FALSE(fx.get("Canvas/ResumeOffer/WatchVideo").get<Button>()->press());
}

// The stored display settings apply in the levels as in the menu, by day and by night, on each
// camera the player can switch to.
TEST(LevelSceneTest, StoredDisplaySettingsApplyAtLevelStart) {
    struct Case {
        // Written to all three switch settings alike. The cases expect 3 to mean on and both 0 and
        // 1 to mean off, so treating a stored value as on whenever it is not zero would fail the
        // last case.
        int flag;
        bool on;
        float viewDistance;
        bool night;
    };
    for (const Case& c : {Case{3, true, 512.0f, false}, Case{0, false, 430.0f, false}, Case{3, true, 250.0f, true},
                          Case{1, false, 1000.0f, true}}) {
        // Names the case in each message, since all four run inside one test.
        const std::string context = "flag " + std::to_string(c.flag) + (c.night ? " night" : " day");
        // A new fixture for each case keeps the settings of one from reaching the next. They are
        // stored before startLevel because they have to apply from the start of the level.
        GameFixture fx(gameContent());
        fx.prefs().setInt(keys::AmbientSound.name, c.flag);
        fx.prefs().setInt(keys::Bloom.name, c.flag);
        fx.prefs().setInt(keys::ShowFPS.name, c.flag);
        fx.prefs().setFloat(keys::ViewDistance.name, c.viewDistance);
        startLevel(fx, 1, c.night);
        EXPECT_EQ(fx.get("Display/AmbientSound").get<AudioSource>()->isPlaying(), c.on) << context;
        EXPECT_FALSE(fx.active("Display/Overlay")) << context;
        EXPECT_EQ(fx.get("Display/FPS").get<FPSDisplay>()->enabled(), c.on) << context;
        // The order matters: it is the order in which the camera button steps through them. Each
        // camera is checked on its turn, when it must be active, and the press at the end of the
        // body moves on to the next.
        for (const char* camera : {"Main Camera", "BonnetCamera", "FreeCamera"}) {
            SceneObject& object = fx.get(std::string("CameraRig/") + camera);
            EXPECT_TRUE(object.activeSelf()) << context << " " << camera;
            // The stored view distance must arrive unchanged as the far clipping plane, on all
            // three cameras and not just the first.
            EXPECT_FLOAT_EQ(object.get<Camera>()->farClipPlane, c.viewDistance) << context << " " << camera;
            EXPECT_EQ(object.get<ImageEffect>()->enabled, c.on) << context << " " << camera;
            fx.press("Canvas/HUD/CameraButton");  // on to the next camera
            fx.frames(1);
        }
    }
}

class DayNightTest : public testing::TestWithParam<bool> {};

TEST_P(DayNightTest, NightDimsTheSunAndLightsTheTruck) {
    const bool night = GetParam();
    GameFixture fx(gameContent());
    startLevel(fx, 1, night);
    EXPECT_EQ(fx.rt().sceneName(), levelScene(night));
    const float sun = fx.get("Sun").get<Light>()->intensity;
    // Checks both directions at once: by night the sun must be below 0.2, and by day it must not
    // be.
    EXPECT_EQ(sun < 0.2f, night) << sun;
    SceneObject* truck = fx.rt().findWithTag("Player");
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->child("Headlights")->get<Light>()->enabled, night);
}

INSTANTIATE_TEST_SUITE_P(DayAndNight, DayNightTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Night" : "Day"; });

TEST(LevelSceneTest, TheTrucksFuelUpgradeSetsTheLevelManagersInterval) {
    GameFixture fx(gameContent());
    // Gives truck 0 fuel upgrade 2. The stored number is used as the index into that truck's
    // fuelTable, so the interval expected below is entry 2.
    fx.prefs().setInt(keys::fuel(0), 2);
    startLevel(fx, 1);
    fx.frames(1);
    EXPECT_FLOAT_EQ(fx.rt().findObjectOfType<ItemManager>()->FualInterval, truckCatalog().trucks[0].fuelTable[2]);
}

TEST(LevelSceneTest, FiveSceneryVariantsStandOffTheRoadsAndOutOfTheWater) {
    GameFixture fx(gameContent());
    storeChoice(fx, 1);
    // The scene is loaded without running a frame, unlike a full start of the level, so the
    // variants can be seen before one is chosen: all five must still be inactive.
    fx.loadNow(levelScene(false));
    auto* loader = fx.rt().findObjectOfType<LevelLoader>();
    ASSERT_NE(loader, nullptr);
    ASSERT_EQ(loader->Levels.size(), 5u);
    const Terrain& terrain = *sharedTerrain();
    for (const ObjectRef& variant : loader->Levels) {
        ASSERT_NE(variant.get(), nullptr);
        EXPECT_FALSE(variant->activeSelf());
        EXPECT_FALSE(variant->children().empty()) << variant->name();
        for (const auto& prop : variant->children()) {
            const Vec3 p = prop->transform().position();
            EXPECT_FALSE(terrain.isWater(p.x, p.z)) << prop->path();
            // Scenery is only for show: with no collider on a prop or its children, it cannot stop
            // a truck or set off a trigger.
            EXPECT_TRUE(prop->getAllInChildren<Collider>(true).empty()) << prop->path();
            // Each prop is measured against the centre-line points of each road, on the ground
            // plane. With a half width of 5 it must be more than 9 m from them. ASSERT ends the
            // test at the first prop that is too close, instead of reporting each point nearby.
            for (const TerrainRoad& road : terrain.roads())
                for (const Vec3& c : road.centreLine)
                    ASSERT_GT(std::hypot(c.x - p.x, c.z - p.z), road.halfWidth + 4) << prop->path() << " on " << road.name;
        }
    }
    // The choice of a variant is made during this frame; before it, none was active.
    fx.frames(1);
    const auto chosen = std::count_if(loader->Levels.begin(), loader->Levels.end(),
                                      [](const ObjectRef& v) { return v.get() && v->activeInHierarchy(); });
    // Exactly one: none would leave the level bare, and two would put one set of scenery on top of
    // another.
    EXPECT_EQ(chosen, 1);
}

}  // namespace
}  // namespace th::test
