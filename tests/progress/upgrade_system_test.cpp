// The upgrade panel: labels on opening, buying a level per truck, the price rule, the top level.
#include "progress/upgrade_system.h"

#include <gtest/gtest.h>

#include "ads/ad_data.h"
#include "engine/prefs_store.h"
#include "garage_test_scene.h"
#include "platform/toast_service.h"
#include "services/my_toast.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// One upgrade row of the fixture panel: its button, labels, key prefix and price step.
struct RowCase {
    const char* name;
    const char* button;
    const char* levelText;
    const char* priceText;
    // Prefs key without the truck number, which is appended: "Engine" for truck 2 is stored as
    // "Engine2".
    const char* key;
    // Going from level n to n + 1 costs (n + 1) * priceStep, so speed at level 2 asks 3 * 200 =
    // 600.
    int priceStep;
    // Whether a purchase in this row adds one line to the log; fuel adds none.
    bool logsLevel;
};
const RowCase kRows[] = {
    {"engine", "EngineUp", "EngineLevel", "EnginePrice", "Engine", 100, true},
    {"speed", "SpeedUp", "SpeedLevel", "SpeedPrice", "Speed", 200, true},
    {"fuel", "FuelUp", "FuelLevel", "FuelPrice", "Fuel", 300, false},
};

class UpgradeSystemTest : public ::testing::Test {
protected:
    GameFixture fx{installGarage, false};

    // Loads the scene and runs one frame so the panel can fill its labels. Prefs the labels depend
    // on must be stored before this call. Calling it again reloads the scene, which the loops
    // below use to show changed prefs.
    void openPanel() {
        fx.loadNow("Menu");
        fx.frames(1);
    }
    std::string rows(const std::string& name) { return fx.text("Menu/Garage/Upgrades/" + name); }
    void press(const RowCase& row) { fx.press(std::string("Menu/Garage/Upgrades/") + row.button); }
    // Dereferences the instance unchecked, so it needs a preceding openPanel. Fetch it again after
    // each load instead of keeping the reference, since a load brings a new panel.
    UpgradeSystem& panel() { return *UpgradeSystem::instance.get(); }
};

TEST_F(UpgradeSystemTest, OpeningShowsTheShownTrucksLevelsAndPrices) {
    fx.prefs().setInt("Coins", 4321);
    fx.prefs().setInt("TruckID", 4);
    fx.prefs().setInt("Speed4", 2);
    fx.prefs().setInt("Fuel4", 10);
    // A decoy for another truck: truck 4 has no engine entry, so the engine row must show level 0
    // and not this 7.
    fx.prefs().setInt("Engine0", 7);
    openPanel();
    EXPECT_EQ(fx.logCount("---************  upgrade open************"), 1u);
    EXPECT_TRUE(fx.active("Menu/Garage/Stand"));
    EXPECT_EQ(rows("EngineLevel"), "0 /10");
    EXPECT_EQ(rows("SpeedLevel"), "2 /10");
    EXPECT_EQ(rows("FuelLevel"), "10 /10");
    EXPECT_EQ(rows("EnginePrice"), "100 $");
    // The price belongs to the next level: from level 2 it is (2 + 1) * 200.
    EXPECT_EQ(rows("SpeedPrice"), "600 $");
    EXPECT_EQ(rows("FuelPrice"), "Completed");
    EXPECT_EQ(fx.text("Menu/Garage/Score"), "4321");
    EXPECT_EQ(fx.text("Menu/Garage/Score2"), "4321");
    EXPECT_EQ(panel().tEngine, 0);
    EXPECT_EQ(panel().tSpeed, 2);
    EXPECT_EQ(panel().tFuel, 10);
}

TEST_F(UpgradeSystemTest, VideoButtonShowsOnlyWhenRewardsAreSwitchedOn) {
    // "YES" shows that the comparison is case-sensitive: it hides the button just as "no" does.
    for (const char* setting : {"yes", "no", "YES"}) {
        AdData::ShowReward = setting;
        openPanel();
        EXPECT_EQ(fx.active("Menu/Garage/UpgradeReward"), std::string(setting) == "yes") << setting;
    }
}

TEST_F(UpgradeSystemTest, EachRowBuysOneLevelForTheShownTruck) {
    for (const RowCase& row : kRows) {
        // Starts each row with an empty store, so coins and levels from the row before cannot leak
        // in.
        fx.restart(false);
        fx.prefs().setInt("TruckID", 2);
        fx.prefs().setInt("Coins", 1000);
        fx.prefs().setInt(std::string(row.key) + "2", 1);
        openPanel();
        // Taken after opening, so the difference below covers just what the press logs.
        const std::size_t logged = fx.logCount("");
        press(row);
        // The row starts at level 1, so the purchase costs two steps: 200, 400 or 600, each
        // covered by the 1000 coins.
        const int price = 2 * row.priceStep;
        EXPECT_EQ(fx.prefs().getInt("Coins"), 1000 - price) << row.name;
        EXPECT_EQ(fx.prefs().getInt(std::string(row.key) + "2"), 2) << row.name;
        // Checks that the key is absent, because a stray write of 0 would look the same through
        // getInt.
        EXPECT_FALSE(fx.prefs().has(std::string(row.key) + "0")) << row.name << ": other trucks keep theirs";
        EXPECT_EQ(rows(row.levelText), "2 /10") << row.name;
        // Now at level 2, the row must already offer level 3: 300, 600 or 900.
        EXPECT_EQ(rows(row.priceText), std::to_string(3 * row.priceStep) + " $") << row.name;
        EXPECT_EQ(fx.text("Menu/Garage/Score"), std::to_string(1000 - price)) << row.name;
        // Engine and speed purchases log the level they start from.
        EXPECT_EQ(fx.logCount("") - logged, row.logsLevel ? 1u : 0u) << row.name;
    }
}

TEST_F(UpgradeSystemTest, ALevelIsBoughtWithAtLeastItsPrice) {
    SceneObject& toastHolder = fx.rt().createObject("Toast");
    // Each pass below reloads the scene; without this the toast object would go with the old scene
    // and MyToast::mee would no longer lead to it.
    fx.rt().keepAcrossLoads(toastHolder);
    MyToast::mee = toastHolder.add<MyToast>().ref<MyToast>();
    auto toastRecord = std::make_shared<FakeToasts>();
    fx.rt().services().provide<ToastService>(toastRecord);
    struct Case {
        int coins;
        bool bought;
    };
    // Both sides of the limit: exactly 500 buys and leaves 0, 499 is refused, 501 leaves 1, and an
    // empty purse is refused.
    for (const Case& c : {Case{500, true}, Case{499, false}, Case{501, true}, Case{0, false}}) {
        fx.prefs().setInt("Coins", c.coins);
        fx.prefs().setInt("Engine0", 4);  // next level costs 500
        openPanel();
        // The record keeps growing over the passes, so each pass compares with its own starting
        // count.
        const std::size_t toasts = toastRecord->texts.size();
        fx.press("Menu/Garage/Upgrades/EngineUp");
        const std::string context = "coins " + std::to_string(c.coins);
        EXPECT_EQ(fx.prefs().getInt("Coins"), c.bought ? c.coins - 500 : c.coins) << context;
        EXPECT_EQ(fx.prefs().getInt("Engine0"), c.bought ? 5 : 4) << context;
        EXPECT_EQ(toastRecord->texts.size() - toasts, c.bought ? 0u : 1u) << context;
        EXPECT_EQ(rows("EngineLevel"), c.bought ? "5 /10" : "4 /10") << context;
    }
    // Holds because the last case, 0 coins, is a refused one; keep a refused case last when adding
    // to the list.
    EXPECT_EQ(MyToast::mee->lastToast(), " NO Enough Coins ");
}

TEST_F(UpgradeSystemTest, LevelLabelAfterABuyMatchesTheLabelOnReopening) {
    fx.prefs().setInt("Coins", 10000);
    openPanel();
    // Set after opening, because the value belongs to the panel that the load creates. 12 differs
    // from the usual 10, so a label with a fixed "/10" would fail.
    panel().maxUpgradeLevel = 12;
    fx.press("Menu/Garage/Upgrades/SpeedUp");
    EXPECT_EQ(rows("SpeedLevel"), "1 /12");
    // Rebuilds the labels from the store on the same panel, which keeps the changed maximum.
    panel().LoadUpgrade();
    EXPECT_EQ(rows("SpeedLevel"), "1 /12");
}

// The price label reads "Completed" at the panel's own maximum, also below ten levels (it once
// waited for level 10 whatever the maximum, and showed a price the panel would not take).
TEST_F(UpgradeSystemTest, TopLevelShowsCompletedAndBuysNoMore) {
    struct Case {
        int maxLevel;
        const char* level;
    };
    for (const Case& c : {Case{10, "10 /10"}, Case{7, "7 /7"}}) {
        const std::string context = "max " + std::to_string(c.maxLevel);
        fx.restart(false);
        fx.prefs().setInt("Coins", 100000);
        // One level below the top, so a single press reaches it.
        fx.prefs().setInt("Fuel0", c.maxLevel - 1);
        openPanel();
        panel().maxUpgradeLevel = c.maxLevel;
        fx.press("Menu/Garage/Upgrades/FuelUp");
        // The step from maxLevel - 1 costs maxLevel * 300: 3000 for a maximum of 10, 2100 for 7.
        const int paid = 300 * c.maxLevel;
        EXPECT_EQ(fx.prefs().getInt("Fuel0"), c.maxLevel) << context;
        EXPECT_EQ(rows("FuelLevel"), c.level) << context;
        EXPECT_EQ(rows("FuelPrice"), "Completed") << context;
        EXPECT_EQ(fx.prefs().getInt("Coins"), 100000 - paid) << context;
        // At least 97000 coins are left, so what stops this second press is the maximum and not
        // the price.
        fx.press("Menu/Garage/Upgrades/FuelUp");
        EXPECT_EQ(fx.prefs().getInt("Fuel0"), c.maxLevel) << context;
        EXPECT_EQ(fx.prefs().getInt("Coins"), 100000 - paid) << context;
        panel().LoadUpgrade();
        EXPECT_EQ(rows("FuelPrice"), "Completed") << context;
    }
}

TEST_F(UpgradeSystemTest, BuyingAfterBrowsingUpgradesTheTruckOnTheStand) {
    fx.prefs().setInt("Coins", 100000);
    fx.prefs().setInt("Engine0", 3);
    openPanel();
    fx.press("Menu/Garage/Next");
    fx.press("Menu/Garage/Next");
    // The two presses moved from truck 0 to truck 2, which has no engine entry and so starts at
    // level 0. A panel still holding truck 0 would charge 400 and raise Engine0 to 4.
    fx.press("Menu/Garage/Upgrades/EngineUp");
    EXPECT_EQ(fx.prefs().getInt("Engine2"), 1);
    EXPECT_EQ(fx.prefs().getInt("Engine0"), 3);
    EXPECT_EQ(fx.prefs().getInt("Coins"), 100000 - 100);
    EXPECT_EQ(rows("EngineLevel"), "1 /10");
}

TEST_F(UpgradeSystemTest, ShortPriceTableStopsWithAnErrorAndKeepsTheStore) {
    fx.prefs().setInt("Coins", 100000);
    fx.prefs().setInt("Engine0", 3);
    openPanel();
    // Leaves the prices at index 0 to 2. Buying from level 3 reads index 3, just past the end.
    panel().enginePrice.resize(3);
    fx.press("Menu/Garage/Upgrades/EngineUp");
    // The missing price must be noticed before anything is written: neither the level nor the
    // coins may change.
    EXPECT_EQ(fx.prefs().getInt("Engine0"), 3);
    EXPECT_EQ(fx.prefs().getInt("Coins"), 100000);
    EXPECT_EQ(fx.logCount("UpgradeSystem: no engine price for level 3"), 1u);
}

TEST_F(UpgradeSystemTest, CoinRewardRefreshAndMenuToggle) {
    openPanel();
    fx.prefs().setInt("Coins", 250);
    // Coins changed after opening, as a reward does, reach both score labels through this call.
    panel().UpdateTxt();
    EXPECT_EQ(fx.text("Menu/Garage/Score"), "250");
    EXPECT_EQ(fx.text("Menu/Garage/Score2"), "250");
    SceneObject& rowsPanel = fx.get("Menu/Garage/Upgrades");
    panel().ToggleUpgradeMenu(&rowsPanel);
    EXPECT_FALSE(rowsPanel.activeSelf());
    panel().ToggleUpgradeMenu(&rowsPanel);
    EXPECT_TRUE(rowsPanel.activeSelf());
}

}  // namespace
}  // namespace th::test
