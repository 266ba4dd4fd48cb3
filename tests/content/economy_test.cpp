// The coin economy across the data files: menu.json (starting coins, upgrade prices),
// trucks.json (truck prices, upgrade tables) and levels.json (finish awards, pick-ups).
#include <gtest/gtest.h>

#include <numeric>

#include "content/game_content.h"
#include "content/level/level_layout.h"
#include "content/menu/menu_data.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "kit/truck_catalog.h"

namespace th::test {
namespace {

class EconomyTest : public ::testing::Test {
   protected:
    void SetUp() override {
        // The installer points the kit at the game's data folder.
        Runtime rt(PrefsStore::inMemory());
        content::installGame(rt);
        data = content::menuData();
    }
    // Coins a first finish of level n pays: the award and every pick-up on the road.
    static int firstFinishPays(const content::LevelPlan& level, bool withPickups) {
        int coins = level.award;
        if (withPickups)
            for (const content::CoinPlan& coin : level.coins) coins += coin.score;
        return coins;
    }
    // Levels finished in order until the second truck can be bought from the starting coins.
    int levelsUntilSecondTruck(bool withPickups) {
        const int price = truckCatalog().trucks.at(1).price;
        int coins = data.startingScore;
        const auto& levels = content::levelLayout()->levels;
        for (std::size_t n = 0; n < levels.size(); ++n) {
            if (coins >= price) return int(n);
            coins += firstFinishPays(levels[n], withPickups);
        }
        return coins >= price ? int(levels.size()) : -1;
    }
    content::MenuData data;
};

TEST_F(EconomyTest, TheSecondTruckIsEarnedInAHandfulOfLevels) {
    ASSERT_EQ(int(content::levelLayout()->levels.size()), data.levelCount);
    EXPECT_LT(data.startingScore, truckCatalog().trucks.at(1).price) << "the second truck must be earned";
    const int collecting = levelsUntilSecondTruck(true);
    const int awardsOnly = levelsUntilSecondTruck(false);
    EXPECT_GE(collecting, 3);
    EXPECT_LE(collecting, 6);
    EXPECT_GE(awardsOnly, collecting);
    EXPECT_LE(awardsOnly, 8);
}

TEST_F(EconomyTest, UpgradesFitTheTrucksTablesAndOneFullSetCostsLessThanTheGamePays) {
    const TruckCatalog& catalog = truckCatalog();
    for (std::size_t n = 0; n < catalog.trucks.size(); ++n) {
        const TruckModel& truck = catalog.trucks[n];
        // Level maxUpgradeLevel is looked up in each table when a level starts.
        for (const auto* table : {&truck.engineTable, &truck.speedTable, &truck.fuelTable})
            EXPECT_GT(table->size(), std::size_t(data.maxUpgradeLevel)) << truck.name;
        // Prices rise along the catalogue: each truck is the next goal.
        if (n > 0) {
            EXPECT_GT(truck.price, catalog.trucks[n - 1].price) << truck.name;
        }
    }
    auto sum = [&](const std::vector<int>& prices) {
        return std::accumulate(prices.begin(), prices.begin() + data.maxUpgradeLevel, 0);
    };
    const int fullSet = sum(data.enginePrice) + sum(data.speedPrice) + sum(data.fuelPrice);
    int wholeGame = 0;
    for (const content::LevelPlan& level : content::levelLayout()->levels)
        wholeGame += firstFinishPays(level, true);
    EXPECT_LT(fullSet, wholeGame);
    // Each upgrade costs more than the one before it.
    for (const auto* prices : {&data.enginePrice, &data.speedPrice, &data.fuelPrice})
        for (int level = 1; level < data.maxUpgradeLevel; ++level)
            EXPECT_GT((*prices)[std::size_t(level)], (*prices)[std::size_t(level - 1)]);
}

}  // namespace
}  // namespace th::test
