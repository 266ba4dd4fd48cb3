// The settings panel's rows of option buttons: each marks the stored choice, whoever stored it,
// and the desktop's Controls row and the Ghost row store "DesktopControls" and "GhostOff" themselves.
#include <gtest/gtest.h>

#include "content/level_fixture.h"

namespace th::test {
namespace {

const std::string kSettings = "Menu/Settings/";

// The options of a row whose mark is on show.
std::vector<std::string> marked(GameFixture& fx, const std::string& row, const std::vector<std::string>& options) {
    std::vector<std::string> out;
    for (const std::string& option : options)
        if (fx.active(kSettings + row + "/" + option + "/Mark")) out.push_back(option);
    return out;
}

using Names = std::vector<std::string>;

TEST(SettingsRows, TheStoredChoiceOfEveryRowIsMarked) {
    GameFixture fx(gameContent());
    fx.loadNow("Menu");
    fx.frames(1);
    ASSERT_FALSE(fx.prefs().has(keys::DesktopControls.name));
    fx.press("Menu/MapBar/Settings");
    fx.frames(1);
    EXPECT_EQ(marked(fx, "DesktopControls", {"Keyboard", "OnScreen"}), Names{"Keyboard"}) << "absent means keyboard";
    EXPECT_EQ(marked(fx, "Controls", {"Arrows", "Wheel", "Tilt"}), Names{"Arrows"});
    EXPECT_EQ(marked(fx, "Quality", {"Low", "Medium", "High"}), Names{"Low"});
    EXPECT_EQ(marked(fx, "Resolution", {"R506", "R720", "R1080"}), Names{"R720"});
    EXPECT_EQ(marked(fx, "Ghost", {"On", "Off"}), Names{"On"}) << "absent means shown";

    fx.press(kSettings + "DesktopControls/OnScreen");
    fx.press(kSettings + "Controls/Tilt");
    fx.press(kSettings + "Quality/High");
    fx.press(kSettings + "Resolution/R1080");
    fx.frames(1);
    EXPECT_EQ(fx.prefs().getInt(keys::DesktopControls.name), 1);
    EXPECT_EQ(fx.prefs().getInt(keys::Controll.name), 2) << "the scheme key keeps its own meaning";
    EXPECT_EQ(marked(fx, "DesktopControls", {"Keyboard", "OnScreen"}), Names{"OnScreen"});
    EXPECT_EQ(marked(fx, "Controls", {"Arrows", "Wheel", "Tilt"}), Names{"Tilt"});
    EXPECT_EQ(marked(fx, "Quality", {"Low", "Medium", "High"}), Names{"High"});
    EXPECT_EQ(marked(fx, "Resolution", {"R506", "R720", "R1080"}), Names{"R1080"});

    fx.press(kSettings + "DesktopControls/Keyboard");
    EXPECT_EQ(fx.prefs().getInt(keys::DesktopControls.name), 0);
    fx.press(kSettings + "Ghost/Off");
    fx.frames(1);
    EXPECT_EQ(fx.prefs().getInt(keys::GhostOff.name), 3);
    EXPECT_EQ(marked(fx, "Ghost", {"On", "Off"}), Names{"Off"});
    fx.press(kSettings + "Ghost/On");
    EXPECT_EQ(fx.prefs().getInt(keys::GhostOff.name), 0);
    // A key changed elsewhere while the panel is closed shows when it opens again.
    fx.press(kSettings + "Close");
    fx.prefs().setInt(keys::Quality.name, 1);
    fx.press("Menu/MapBar/Settings");
    fx.frames(1);
    EXPECT_EQ(marked(fx, "Quality", {"Low", "Medium", "High"}), Names{"Medium"});
}

}  // namespace
}  // namespace th::test
