// What a designer tunes in the menu scene (assets/menu.json): the first-run coins, the level
// count, the upgrade prices and maximum, the view-distance range and the texts.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace th::content {

struct MenuData {
    // Coins of a new installation (MainUtility.startingScore).
    int startingScore = 1500;
    // The E key adds coins only with this on; off for players, on where QA wants it.
    bool developerKeys = false;
    // Level buttons on the map, numbered 1 to levelCount.
    int levelCount = 25;
    int maxUpgradeLevel = 10;
    // Price of the next level, indexed by the current level (maxUpgradeLevel entries each).
    // The built-in tables are the fallback for a bad file; the file's own tables are the truth.
    std::vector<int> enginePrice{100, 150, 200, 300, 400, 500, 650, 800, 1000, 1200};
    std::vector<int> speedPrice{80, 120, 180, 250, 350, 450, 600, 750, 900, 1100};
    std::vector<int> fuelPrice{60, 100, 150, 200, 280, 360, 450, 550, 700, 850};
    // The settings slider's range for "ViewDistance".
    float viewDistanceMin = 100.0f;
    float viewDistanceMax = 1000.0f;
    // Quality levels offered, lowest first; SetQuality receives the index.
    std::vector<std::string> qualityNames{"Low", "Medium", "High"};
    // Interface texts by id; a missing id shows the id itself.
    std::map<std::string, std::string> texts;

    const std::string& text(const std::string& id) const;
};

// nullopt and the reason (with the member's path) when the text or a value is bad.
std::optional<MenuData> parseMenuData(const std::string& jsonText, std::string* error = nullptr);
std::optional<MenuData> loadMenuData(const std::string& path, std::string* error = nullptr);
// assets/menu.json from the kit's data folder, read at each call (the menu scene reads it at every
// build, so an edited file shows at the next menu load). A bad file is logged as an error and
// the built-in values are used, so the menu still opens.
MenuData menuData();

}  // namespace th::content
