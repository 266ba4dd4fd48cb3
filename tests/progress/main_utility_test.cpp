// First-run defaults, the save-point flag, the development key and the menu's button actions.
#include "progress/main_utility.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ads/ad_data.h"
#include "engine/prefs_store.h"
#include "menu_test_scene.h"
#include "platform/link_opener.h"
#include "progress/main_menu.h"
#include "progress/register_progress_types.h"
#include "progress/save_point_flag.h"
#include "progress/upgrade_system.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// Runs the menu's start-up and its button actions against real preferences and scenes. Loading
// "Menu" is what triggers the start-up work: writing first-run defaults and clearing the
// save-point flag. So the tests prepare preferences or the flag, load the scene and then compare.
// The actions are called directly on the behaviours, with frames run afterwards where the effect
// is due later, as with scene loads and key presses.
constexpr int kStartingScore = 25000;

void buildMenu(Runtime& rt) {
    SceneObject& menu = rt.createObject("Menu");
    auto& utility = menu.add<MainUtility>();
    utility.startingScore = kStartingScore;
    // Off by default, so the development key test needs it switched on here.
    utility.developerKeys = true;
    SceneObject& stand = menu.createChild("Stand");
    // Destroyveh is expected to hide this stand, so the utility needs an upgrade panel in the
    // scene with its stand wired.
    menu.add<UpgradeSystem>().Spwanpoint_vehicle = stand.ref();
    addInactive(menu, "Panel");
    auto& buttons = menu.add<MainMenu>();
    buttons.Loading = addInactive(menu, "Loading").ref();
}

void install(Runtime& rt) {
    registerProgressTypes();
    // Has no MainUtility, so the preferences stay untouched until a test loads "Menu".
    rt.addScene("Splash", 0, [](Runtime& r) { r.createObject("Splash"); });
    rt.addScene("Menu", 1, buildMenu);
    rt.addScene("MainLevel", 2, [](Runtime& r) { r.createObject("Level"); });
}

class MainUtilityTest : public ::testing::Test {
protected:
    GameFixture fx{install};
    MainUtility& utility() { return *fx.get("Menu").get<MainUtility>(); }
};

TEST_F(MainUtilityTest, FirstRunWritesTheDefaultsOnce) {
    EXPECT_EQ(fx.prefs().getInt("Coins"), 0);
    fx.loadNow("Menu");
    struct IntKey {
        const char* key;
        int value;
    };
    for (const IntKey& k : {IntKey{"FirstRun", 3}, IntKey{"Level0", 3}, IntKey{"AmbientSound", 3}, IntKey{"Sea", 3},
                            IntKey{"Truck0", 3}, IntKey{"AmplifyColor", 3}, IntKey{"Coins", kStartingScore}})
        EXPECT_EQ(fx.prefs().getInt(k.key), k.value) << k.key;
    EXPECT_EQ(fx.prefs().getFloat("ViewDistance"), 430.0f);

    // Spending, then a new process: the balance is not reset.
    fx.prefs().setInt("Coins", 12);
    fx.prefs().setFloat("ViewDistance", 250.0f);
    // The preferences outlive the restart, and the marker in them keeps the second menu load from
    // writing the defaults again.
    fx.restart();
    fx.loadNow("Menu");
    EXPECT_EQ(fx.prefs().getInt("Coins"), 12);
    EXPECT_EQ(fx.prefs().getFloat("ViewDistance"), 250.0f);
}

// The marker alone decides: a store holding it in any value or type is not new, so a damaged
// marker never writes the starting coins over a balance.
TEST_F(MainUtilityTest, AMarkerOfAnotherValueOrTypeIsNotAFirstRun) {
    // The right number as a float, the right digit as a string, and a wrong integer.
    const std::function<void(PrefsStore&)> damaged[] = {
        [](PrefsStore& s) { s.setFloat("FirstRun", 3.0f); },
        [](PrefsStore& s) { s.setString("FirstRun", "3"); },
        [](PrefsStore& s) { s.setInt("FirstRun", 2); },
    };
    for (const auto& damage : damaged) {
        // All rounds share one store; each replaces the marker left by the round before.
        damage(fx.prefs());
        fx.prefs().setInt("Coins", 777);
        fx.loadNow("Menu");
        EXPECT_EQ(fx.prefs().getInt("Coins"), 777) << fx.prefs().dumpJson();
        // "Sea" is written only among the first-run defaults, so its absence shows that the whole
        // set was skipped, not just the coins.
        EXPECT_FALSE(fx.prefs().has("Sea")) << fx.prefs().dumpJson();
    }
}

TEST_F(MainUtilityTest, BuiltInDefaultsGiveTheStartingScoreAndNoDeveloperKeys) {
    // Made without a scene, so these are the type's own values and not the ones buildMenu sets.
    const MainUtility defaults;
    EXPECT_EQ(defaults.startingScore, 1400000);
    EXPECT_FALSE(defaults.developerKeys);
}

TEST_F(MainUtilityTest, EveryMenuLoadClearsTheSavePointRun) {
    for (int load = 0; load < 3; ++load) {
        SavePointRun::Playfromsavepoint = true;
        fx.loadNow("Menu");
        EXPECT_FALSE(SavePointRun::Playfromsavepoint) << "load " << load;
        // Leaves the menu, so the next round builds it again and runs its start-up once more.
        fx.loadNow("MainLevel");
    }
    SavePointRun::Playfromsavepoint = true;
    fx.restart();
    fx.loadNow("Menu");
    EXPECT_FALSE(SavePointRun::Playfromsavepoint);
}

TEST_F(MainUtilityTest, DevelopmentKeyAddsCoinsOnlyWithTheDeveloperSetting) {
    fx.loadNow("Menu");
    struct Case {
        bool developer;
        int added;
    };
    for (const Case& c : {Case{true, 14000}, Case{false, 0}}) {
        utility().developerKeys = c.developer;
        // Read anew each round, because the first round's 14000 coins stay in the balance.
        const int before = fx.prefs().getInt("Coins");
        fx.rt().input().pressKey("E");
        fx.frames(1);
        fx.frames(1);  // held, not down again
        fx.rt().input().releaseKey("E");
        fx.frames(1);
        EXPECT_EQ(fx.prefs().getInt("Coins"), before + c.added) << "developer " << c.developer;
    }
    // Near the top the balance stops at the 32-bit maximum instead of wrapping negative.
    utility().developerKeys = true;
    // Only 47 below the limit: adding 14000 would pass it by 13953.
    fx.prefs().setInt("Coins", 2147483600);
    fx.rt().input().pressKey("E");
    fx.frames(1);
    EXPECT_EQ(fx.prefs().getInt("Coins"), 2147483647);
}

TEST_F(MainUtilityTest, LinksGoToThePlatformOpener) {
    fx.loadNow("Menu");
    utility().OpenURL("https://example.org/a");
    // Without an opener the address is logged and dropped; it does not turn up in the opener's
    // list later.
    EXPECT_EQ(fx.logCount("MainUtility: no link opener for https://example.org/a"), 1u);

    auto opener = std::make_shared<RecordingLinkOpener>();
    // Provided after the menu was loaded, so the utility must look the service up when an action
    // is called, not at start-up.
    fx.rt().services().provide<LinkOpener>(opener);
    AdData::policylink = "https://example.org/privacy";
    utility().OpenURL("https://example.org/a");
    utility().PrivacyLink();
    EXPECT_EQ(opener->opened, (std::vector<std::string>{"https://example.org/a", "https://example.org/privacy"}));
}

TEST_F(MainUtilityTest, PanelActionsSwitchTheirTarget) {
    fx.loadNow("Menu");
    SceneObject& panel = fx.get("Menu/Panel");
    utility().SetTrue(&panel);
    EXPECT_TRUE(panel.activeSelf());
    utility().SetFalse(&panel);
    EXPECT_FALSE(panel.activeSelf());
    utility().ToggleObject(&panel);
    EXPECT_TRUE(panel.activeSelf());
    utility().ToggleObject(&panel);
    EXPECT_FALSE(panel.activeSelf());
    // A missing target is reported in the log and otherwise ignored.
    utility().SetTrue(nullptr);
    EXPECT_EQ(fx.logCount("MainUtility: SetTrue without a target"), 1u);
}

TEST_F(MainUtilityTest, PanelActionsByNameReachObjectsByPath) {
    fx.loadNow("Menu");
    const TypeInfo* info = TypeRegistry::global().find("MainUtility");
    ASSERT_NE(info, nullptr);
    // Calls by name pass the target as text, which is resolved to an object by its path. The panel
    // is inactive at this point, so the lookup must find inactive objects too.
    info->operation("SetTrue")->invoke(utility(), std::string("Menu/Panel"));
    EXPECT_TRUE(fx.active("Menu/Panel"));
    info->operation("ToggleObject")->invoke(utility(), std::string("Menu/Panel"));
    EXPECT_FALSE(fx.active("Menu/Panel"));
    info->operation("SetFalse")->invoke(utility(), std::string("Menu/Nowhere"));
    EXPECT_EQ(fx.logCount("MainUtility.SetFalse: no object at Menu/Nowhere"), 1u);
}

TEST_F(MainUtilityTest, DestroyvehTakesTheTruckOffTheStand) {
    fx.loadNow("Menu");
    SceneObject& truck = fx.rt().createObject("Truck0");
    // The truck is a separate root object, not a child of the stand, so hiding the stand alone
    // would leave it behind.
    truck.setTag("Player");
    utility().Destroyveh();
    EXPECT_FALSE(fx.active("Menu/Stand"));
    // No frame has run since the call, so the object is still there to be asked and only marked.
    EXPECT_TRUE(truck.markedForDestruction());
    utility().Destroyveh();  // nothing left: no harm
}

TEST_F(MainUtilityTest, SceneAndQuitActions) {
    fx.loadNow("Menu");
    utility().LoadLevel("MainLevel");
    // The load is only requested by the call and carried out in the next frame.
    fx.frames(1);
    EXPECT_EQ(fx.rt().sceneName(), "MainLevel");
    fx.loadNow("Menu");
    utility().Exit();
    EXPECT_TRUE(fx.rt().app().quitRequested);
}

TEST_F(MainUtilityTest, MenuButtonsShowLoadingThenLoadOrQuit) {
    fx.loadNow("Menu");
    MainMenu& buttons = *fx.get("Menu").get<MainMenu>();
    buttons.LoadLevel("MainLevel");
    EXPECT_TRUE(fx.active("Menu/Loading"));
    // The old scene is still current, which is what lets the loading panel be seen before the
    // switch.
    EXPECT_EQ(fx.rt().sceneName(), "Menu");
    fx.frames(1);
    EXPECT_EQ(fx.rt().sceneName(), "MainLevel");
    fx.loadNow("Menu");
    // Fetched again, because the reference above belonged to the menu that the scene change
    // removed.
    fx.get("Menu").get<MainMenu>()->Exit();
    EXPECT_TRUE(fx.rt().app().quitRequested);
}

}  // namespace
}  // namespace th::test
