// The kit's settings menu and control-selection buttons: what each widget stores, and how.
#include "kit/settings_menu.h"

#include <gtest/gtest.h>

#include "engine/prefs_store.h"
#include "kit/control_selection.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// Puts the settings widgets on one panel, operates them as a player would and checks which key and
// value reach the preference store. The fixture registers this builder as the scene "Menu", and
// each test loads it through openMenu. Values put into the store before that call are what the
// widgets start from, so a test can check both directions: store to widget and widget to store.
// The store outlives the scene, so loading again shows how the menu treats choices already made.
void buildSettings(Runtime& rt) {
    SceneObject& panel = rt.createObject("Settings");
    auto& menu = panel.add<SettingsMenu>();
    // The child's name becomes the last part of the path used for lookups, so "Fog" is found later
    // as "Settings/Fog".
    auto toggle = [&](const char* name) { return panel.createChild(name).add<Toggle>().ref<Toggle>(); };
    menu.ambientSound = toggle("Ambient");
    menu.bloom = toggle("Bloom");
    menu.showFps = toggle("Fps");
    menu.amplifyColor = toggle("Grading");
    menu.fog = toggle("Fog");
    Slider& slider = panel.createChild("ViewDistance").add<Slider>();
    // The values used by the tests, 430 and 612.5, lie inside this range and are expected back
    // unchanged.
    slider.minValue = 100;
    slider.maxValue = 1000;
    menu.viewDistance = slider.ref<Slider>();
    auto& controls = panel.add<ControlSelection>();
    auto button = [&](const char* name) { return panel.createChild(name).add<Button>().ref<Button>(); };
    controls.arrowsButton = button("Arrows");
    controls.wheelButton = button("Wheel");
    controls.tiltButton = button("Tilt");
}

class SettingsMenuTest : public ::testing::Test {
protected:
    GameFixture fx{[](Runtime& rt) {
                       registerTypes<SettingsMenu, ControlSelection>();
                       rt.addScene("Menu", 1, buildSettings);
                   },
                   false};
    // Stored values that the widgets should show must be set before this call. The frame after the
    // load lets the new components run once before a test touches them.
    void openMenu() {
        fx.loadNow("Menu");
        fx.frames(1);
    }
    // Needs openMenu first, because the result of the lookup is dereferenced at once.
    Toggle& toggle(const std::string& name) { return *fx.get("Settings/" + name).get<Toggle>(); }
};

TEST_F(SettingsMenuTest, TogglesStoreThreeOrZero) {
    struct Case {
        const char* widget;
        const char* key;
    };
    openMenu();
    for (const Case& c : {Case{"Ambient", "AmbientSound"}, Case{"Bloom", "Bloom"}, Case{"Fps", "ShowFPS"},
                          Case{"Grading", "AmplifyColor"}, Case{"Fog", "Fog"}}) {
        // On comes before off, so the 0 checked below replaces a stored 3.
        toggle(c.widget).setIsOn(true);
        EXPECT_EQ(fx.prefs().getInt(c.key), 3) << c.key;
        toggle(c.widget).setIsOn(false);
        EXPECT_EQ(fx.prefs().getInt(c.key), 0) << c.key;
        // A 0 could also be what an absent key reads as, so the key's presence is checked
        // separately.
        EXPECT_TRUE(fx.prefs().has(c.key)) << c.key;
    }
}

TEST_F(SettingsMenuTest, WidgetsShowTheStoreWithoutWritingIt) {
    fx.prefs().setInt("AmbientSound", 3);
    fx.prefs().setInt("Bloom", 1);  // not 3: off
    fx.prefs().setFloat("ViewDistance", 430.0f);
    openMenu();
    EXPECT_TRUE(toggle("Ambient").isOn());
    EXPECT_FALSE(toggle("Bloom").isOn());
    EXPECT_FALSE(toggle("Fog").isOn());
    EXPECT_EQ(fx.get("Settings/ViewDistance").get<Slider>()->value(), 430.0f);
    // Showing the toggle as off must not turn the stored 1 into a 0.
    EXPECT_EQ(fx.prefs().getInt("Bloom"), 1);
    EXPECT_FALSE(fx.prefs().has("Fog"));
    EXPECT_FALSE(fx.prefs().has("ShowFPS"));
}

TEST_F(SettingsMenuTest, ViewDistanceIsStoredAsAFloat) {
    openMenu();
    fx.get("Settings/ViewDistance").get<Slider>()->setValue(612.5f);
    EXPECT_EQ(fx.prefs().getFloat("ViewDistance"), 612.5f);
    EXPECT_EQ(fx.prefs().getInt("ViewDistance"), 0) << "never written as an integer";
}

TEST_F(SettingsMenuTest, QualityAndResolutionChoices) {
    openMenu();
    EXPECT_EQ(fx.prefs().getInt("Resolution"), 720) << "first written as 720";
    auto& menu = *fx.get("Settings").get<SettingsMenu>();
    for (int height : {506, 1080, 720}) {
        menu.SetResolution(height);
        EXPECT_EQ(fx.prefs().getInt("Resolution"), height);
    }
    // 1081 is not among the offered heights, and 720 is expected afterwards.
    menu.SetResolution(1081);
    EXPECT_EQ(fx.prefs().getInt("Resolution"), 720);
    menu.SetQuality(2);
    EXPECT_EQ(fx.prefs().getInt("Quality"), 2);
    // A negative level is refused and the earlier 2 stays.
    menu.SetQuality(-1);
    EXPECT_EQ(fx.prefs().getInt("Quality"), 2);

    // The 720 written at the first opening must not replace a value that is already there.
    fx.prefs().setInt("Resolution", 1080);
    openMenu();
    EXPECT_EQ(fx.prefs().getInt("Resolution"), 1080) << "a stored choice is kept";
}

TEST_F(SettingsMenuTest, ControlButtonsStoreTheirSchemeUnchanged) {
    openMenu();
    struct Case {
        const char* button;
        int scheme;
    };
    // Arrows comes last, so its 0 has to overwrite the 1 left by Wheel.
    for (const Case& c : {Case{"Tilt", 2}, Case{"Wheel", 1}, Case{"Arrows", 0}}) {
        fx.press("Settings/" + std::string(c.button));
        EXPECT_EQ(fx.prefs().getInt("Controll"), c.scheme) << c.button;
    }
    // No button carries scheme 3, so the method is called directly. The 0 from the Arrows press
    // must survive.
    fx.get("Settings").get<ControlSelection>()->SetControl(3);
    EXPECT_EQ(fx.prefs().getInt("Controll"), 0);
    EXPECT_EQ(fx.logCount("ControlSelection: control scheme 3 refused"), 1u);
}

}  // namespace
}  // namespace th::test
