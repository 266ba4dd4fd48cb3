// The menu played through its buttons: which level, truck, colour and upgrade it picks for a
// given store, that play is left pending for the right scene, and the map read afterwards.
#include "content/menu/menu_autoplay.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "content/game_content.h"
#include "content/menu/menu_data.h"
#include "engine/prefs_store.h"
#include "kit/truck_catalog.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

class MenuAutoplayTest : public ::testing::Test {
   protected:
    GameFixture fx{content::installGame, false};
};

TEST_F(MenuAutoplayTest, PicksTheNewestLevelAndTheBestTruckTheCoinsReach) {
    const content::MenuData data = content::menuData();
    const int truck2 = truckCatalog().trucks.at(2).price;
    // The first level of the cheapest upgrade, as the autoplay picks it for a new truck.
    const std::pair<const char*, int> upgrades[] = {
        {"engine", data.enginePrice[0]}, {"speed", data.speedPrice[0]}, {"fuel", data.fuelPrice[0]}};
    auto cheapest = *std::min_element(std::begin(upgrades), std::end(upgrades),
                                      [](const auto& a, const auto& b) { return a.second < b.second; });
    struct Case {
        const char* what;
        bool firstRun;  // store the first-run marker and the values below before the menu opens
        int coins, unlocked;
        const char* flags;
        int night;
        content::MenuVisit expected;
        const char* scene;
    };
    const Case cases[] = {
        // A new player: level 1, the free truck, the cheapest upgrade.
        {"fresh",
         false,
         0,
         0,
         "",
         0,
         {1, 0, false, 1, cheapest.first, data.startingScore - cheapest.second},
         "MainLevel"},
        // Enough for truck 2 but not truck 3: it is bought, and the rest pays an upgrade.
        {"rich",
         true,
         truck2 + cheapest.second,
         4,
         "1000000000",
         0,
         {4, 2, true, 4, cheapest.first, 0},
         "MainLevel"},
        // An owned truck beats a cheaper one the coins reach; too few coins for any upgrade.
        {"owner",
         true,
         cheapest.second - 1,
         25,
         "1001000000",
         3,
         {25, 3, false, 1, "none", cheapest.second - 1},
         "MainLevelNight"},
    };
    for (const Case& c : cases) {
        fx.restart(false);
        if (c.firstRun) {
            fx.prefs().setInt("FirstRun", 3);
            fx.prefs().setInt("Coins", c.coins);
            fx.prefs().setInt("Levelsunlocked", c.unlocked);
            fx.prefs().setString("Vehiclesunlocked", c.flags);
            fx.prefs().setInt("NightMode", c.night);
        }
        fx.loadNow(0);
        std::string error;
        const auto visit = content::playMenu(fx.rt(), &error);
        ASSERT_TRUE(visit) << c.what << ": " << error;
        const content::MenuVisit& e = c.expected;
        EXPECT_EQ(content::visitLine(*visit), content::visitLine(e)) << c.what;
        EXPECT_EQ(fx.prefs().getInt("LevelID"), e.level) << c.what;
        EXPECT_EQ(fx.prefs().getInt("TruckID"), e.truck) << c.what;
        EXPECT_EQ(fx.prefs().getInt("TruckColor" + std::to_string(e.truck)), e.color) << c.what;
        EXPECT_EQ(fx.prefs().getInt("Coins"), e.coins) << c.what;
        EXPECT_EQ(fx.prefs().getString("Vehiclesunlocked")[std::size_t(e.truck)], '1') << c.what;
        // Play was pressed: the level scene loads at the end of the frame.
        EXPECT_EQ(fx.rt().sceneName(), "Menu") << c.what;
        fx.rt().finishFrameNow();
        EXPECT_EQ(fx.rt().sceneName(), c.scene) << c.what;
    }
}

TEST_F(MenuAutoplayTest, MapReportReadsLocksBalanceAndBestTime) {
    fx.prefs().setInt("FirstRun", 3);
    fx.prefs().setInt("Coins", 777);
    fx.prefs().setInt("Levelsunlocked", 3);
    fx.prefs().setInt("First2", 3);
    fx.prefs().setFloat("Minutes2", 1);
    fx.prefs().setFloat("Seconds2", 5);
    struct Case {
        int level;
        const char* line;
    };
    for (const Case& c : {Case{2, "map: coins=777 unlocked=3 next=open best=01:05"},
                          Case{3, "map: coins=777 unlocked=3 next=locked best=none"},
                          Case{25, "map: coins=777 unlocked=3 next=locked best=none"}}) {
        std::string error;
        const auto report = content::readMap(fx.rt(), c.level, &error);
        ASSERT_TRUE(report) << error;
        EXPECT_EQ(content::mapLine(*report), c.line);
    }
    std::string error;
    EXPECT_FALSE(content::readMap(fx.rt(), 26, &error));
    EXPECT_EQ(error, "menu: no text at Menu/LevelMap/Level26/Best");
}

}  // namespace
}  // namespace th::test
