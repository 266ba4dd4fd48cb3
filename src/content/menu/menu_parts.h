// The parts of the menu scene, each built by its own file; menu_scene.cpp puts them together.
#pragma once

#include <string>

#include "content/menu/menu_data.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"

namespace th {
class LevelSelect;
class MainMenu;
class MainUtility;
class UpgradeSystem;
class VehicleSelect;
}  // namespace th

namespace th::content::menu {

// Object names and paths that buttons, tests and console scripts use.
inline constexpr const char* kRoot = "Menu";
inline const std::string kLevelMapPath = std::string(kRoot) + "/LevelMap";
inline const std::string kMapBarPath = std::string(kRoot) + "/MapBar";
inline const std::string kGaragePath = std::string(kRoot) + "/Garage";
inline const std::string kUpgradesPath = kGaragePath + "/Upgrades";
inline const std::string kSettingsPath = std::string(kRoot) + "/Settings";

// What every part builder needs: the data, the scene root and the behaviours its buttons call.
struct MenuContext {
    const MenuData& data;
    SceneObject& root;
    MainUtility& utility;
    MainMenu& menu;
};

// "LevelMap" (the level buttons, scrolled) and "MapBar" (coins, night switch, video, settings,
// quit, privacy), which follows the map's activation. The caller wires CarSelectMenu, the
// garage panel that a choice opens.
LevelSelect& buildLevelMap(MenuContext& menu);
// "Garage": the truck stand, browsing, price, lock, buy, play, paint and the upgrade panel.
// Inactive as built: the map opens it.
VehicleSelect& buildGarage(MenuContext& menu);

// The shared garage objects the upgrade panel switches or writes.
struct GarageWidgets {
    SceneObject& stand;
    SceneObject& playButton;
    SceneObject& priceTag;
    Button& upgradeButton;
    Text& coins;
};
// Adds UpgradeSystem to the garage object (before the garage behaviour, so that it is registered
// when the garage is enabled) and builds its rows as the sub-panel "Upgrades".
UpgradeSystem& buildUpgradePanel(MenuContext& menu, SceneObject& garage, const GarageWidgets& widgets);

// "Settings": the kit's settings menu and control selection, closed at start; returns the panel.
SceneObject& buildSettingsPanel(MenuContext& menu);

// The ad placements: page hooks (menu start, level map, upgrade page), the discount pop-up on
// the map ("LevelMap/DiscountPopup"), the rating popup ("Rating/Popup") and the ad test panel
// ("AdTest"), linked from the settings panel while the developer setting is on.
void buildAdPlacements(MenuContext& menu, SceneObject& levelMap, SceneObject& upgrades, SceneObject& settings);

}  // namespace th::content::menu
