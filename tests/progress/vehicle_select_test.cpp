// The garage: first-time flags, lock display, flag-string extension, browsing, buying and play.
#include "progress/vehicle_select.h"

#include <gtest/gtest.h>

#include "ads/ad_data.h"
#include "engine/prefs_store.h"
#include "garage_test_scene.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

class VehicleSelectTest : public ::testing::Test {
protected:
    GameFixture fx{installGarage, false};

    // The garage reads the chosen truck, the flags and the coins from prefs when it opens, so
    // tests store them first. The extra frame lets it put the truck on the stand and fill the
    // labels.
    void openGarage() {
        fx.loadNow("Menu");
        fx.frames(1);
    }
    // What the garage shows for the truck on the stand.
    struct Display {
        // display() fills these by position. They are all bool, so a changed order compiles
        // without complaint and mixes up the checks.
        bool lock, buy, play, priceTag, upgradeInteractable;
    };
    Display display() {
        return {fx.active("Menu/Garage/Lock"), fx.active("Menu/Garage/Buy"), fx.active("Menu/Garage/Play"),
                fx.active("Menu/Garage/PriceTag"), fx.get("Menu/Garage/UpgradeButton").get<Button>()->interactable};
    }
    // The five parts must agree: lock, buy button and price tag show for a truck that is not
    // owned; the play button and a usable upgrade button go with one that is.
    void expectOwnedDisplay(bool owned, const std::string& context) {
        const Display d = display();
        EXPECT_EQ(d.lock, !owned) << context;
        EXPECT_EQ(d.buy, !owned) << context;
        EXPECT_EQ(d.play, owned) << context;
        EXPECT_EQ(d.priceTag, !owned) << context;
        EXPECT_EQ(d.upgradeInteractable, owned) << context;
    }
    // The trucks standing in the scene (live, not marked for destruction).
    std::vector<std::string> shownTrucks() {
        std::vector<std::string> names;
        // Trucks stand as root objects. A destroyed one can still be in the list until the next
        // frame, hence the check for its mark.
        for (const auto& root : fx.rt().roots())
            if (root->compareTag("Player") && !root->markedForDestruction()) names.push_back(root->name());
        return names;
    }
};

TEST_F(VehicleSelectTest, FirstVisitOwnsOnlyTheFirstTruck) {
    fx.prefs().setInt("Coins", 777);
    openGarage();
    // One character per truck, with truck 0 first; '1' means owned.
    EXPECT_EQ(fx.prefs().getString("Vehiclesunlocked"), "1000000000");
    EXPECT_EQ(shownTrucks(), std::vector<std::string>{"Truck0"});
    SceneObject* truck = fx.rt().findWithTag("Player");
    EXPECT_EQ(truck->transform().position(), kStandAt);
    EXPECT_NEAR(truck->transform().rotation().yawDegrees(), 90.0f, 1e-3f);
    EXPECT_EQ(fx.text("Menu/Garage/Coins"), "777");
    EXPECT_EQ(fx.text("Menu/Garage/Price"), "0");
    expectOwnedDisplay(true, "truck 0");
    // Each press moves on by one truck, and truck n costs n * kTruckPrice, which also explains the
    // price of 0 for truck 0.
    for (int n = 1; n < kTrucks; ++n) {
        fx.press("Menu/Garage/Next");
        expectOwnedDisplay(false, "truck " + std::to_string(n));
        EXPECT_EQ(fx.text("Menu/Garage/Price"), std::to_string(n * kTruckPrice));
    }
}

TEST_F(VehicleSelectTest, ShortFlagStringsAreExtendedByAppending) {
    struct Case {
        std::string stored, extended;
    };
    // A string of fewer than ten flags gets the whole "1000000000" appended, not just the missing
    // places: "1" becomes eleven characters and its second flag is the appended '1'. Ten or more
    // flags stay as they are.
    const Case cases[] = {
        {"1", "11000000000"},
        {"", "1000000000"},
        {"0100101", "01001011000000000"},
        {"0000000001", "0000000001"},
        {"00000000010", "00000000010"},
    };
    for (const Case& c : cases) {
        fx.prefs().setString("Vehiclesunlocked", c.stored);
        // Puts truck 1 on the stand, so the display follows the second flag, the place where the
        // appended '1' lands for the stored "1".
        fx.prefs().setInt("TruckID", 1);
        openGarage();
        EXPECT_EQ(fx.prefs().getString("Vehiclesunlocked"), c.extended) << '"' << c.stored << '"';
        expectOwnedDisplay(c.extended[1] == '1', "truck 1 with \"" + c.stored + "\"");
    }
}

TEST_F(VehicleSelectTest, BuyingNeedsAtLeastThePrice) {
    struct Case {
        int coins;
        bool bought;
    };
    const int price = 3 * kTruckPrice;
    for (const Case& c : {Case{price, true}, Case{price - 1, false}, Case{price + 5, true}}) {
        // Empties the store; otherwise truck 3 would still be owned from the first pass and the
        // refused case could not be seen.
        fx.restart(false);
        fx.prefs().setInt("Coins", c.coins);
        fx.prefs().setInt("TruckID", 3);
        openGarage();
        fx.press("Menu/Garage/Buy");
        const std::string context = "coins " + std::to_string(c.coins);
        // The purchase sets the flag at index 3 and leaves the other nine alone.
        EXPECT_EQ(fx.prefs().getString("Vehiclesunlocked"), c.bought ? "1001000000" : "1000000000") << context;
        EXPECT_EQ(fx.prefs().getInt("Coins"), c.bought ? c.coins - price : c.coins) << context;
        // Needed beside the value check, since getInt gives 0 for a missing key too.
        EXPECT_EQ(fx.prefs().has("Truck3"), c.bought) << context;
        EXPECT_EQ(fx.prefs().getInt("Truck3"), c.bought ? 3 : 0) << context;
        EXPECT_EQ(fx.text("Menu/Garage/Coins"), std::to_string(c.bought ? c.coins - price : c.coins)) << context;
        // The whole display follows a purchase at once: play button, price tag, upgrade button.
        expectOwnedDisplay(c.bought, context);
    }
}

TEST_F(VehicleSelectTest, BrowsingStopsAtBothEndsAndRecreatesTheTruck) {
    openGarage();
    fx.press("Menu/Garage/Prev");
    EXPECT_EQ(VehicleSelect::instance->ID, 0);
    EXPECT_EQ(fx.prefs().getInt("TruckID"), 0);
    // Pressing Prev at truck 0 moves nowhere, and the store must still hold the number; the value
    // 0 alone would not prove that.
    EXPECT_TRUE(fx.prefs().has("TruckID"));
    // More presses than there are trucks, so the last ones push against the end.
    for (int n = 0; n < kTrucks + 3; ++n) fx.press("Menu/Garage/Next");
    EXPECT_EQ(VehicleSelect::instance->ID, kTrucks - 1);
    EXPECT_EQ(fx.prefs().getInt("TruckID"), kTrucks - 1);
    // This pointer stays usable after the press because destruction is only marked there and
    // carried out later; do not use it after the next frame.
    SceneObject* before = fx.rt().findWithTag("Player");
    // Already at the last truck, the press still replaces the object on the stand with a new one
    // of the same truck.
    fx.press("Menu/Garage/Next");
    SceneObject* after = fx.rt().findWithTag("Player");
    EXPECT_NE(before, after);
    EXPECT_TRUE(before->markedForDestruction());
    fx.frames(1);
    EXPECT_EQ(shownTrucks(), std::vector<std::string>{"Truck9"});
}

TEST_F(VehicleSelectTest, BrowsingToALockedTruckIsRememberedForTheNextVisit) {
    openGarage();
    fx.press("Menu/Garage/Next");
    fx.press("Menu/Garage/Next");
    EXPECT_EQ(fx.prefs().getInt("TruckID"), 2);
    SceneObject& garage = fx.get("Menu/Garage");
    garage.setActive(false);
    // The truck is a root of its own and not a child of the garage. Removing it here means the
    // truck found later can only come from the return visit.
    if (SceneObject* truck = fx.rt().findWithTag("Player")) truck->destroy();
    fx.frames(1);
    garage.setActive(true);
    fx.frames(1);
    // The number comes back from the store although truck 2 was never bought: browsing alone saves
    // it.
    EXPECT_EQ(VehicleSelect::instance->ID, 2);
    EXPECT_EQ(shownTrucks(), std::vector<std::string>{"Truck2"});
    expectOwnedDisplay(false, "truck 2 on return");
}

TEST_F(VehicleSelectTest, PlayLoadsTheDayOrNightSceneAndAsksForAds) {
    SceneObject& holder = fx.rt().createObject("Ads");
    // Every pass loads the menu and then a driving scene; the ads object has to outlive these
    // loads for AdData::mee to stay usable.
    fx.rt().keepAcrossLoads(holder);
    AdData::mee = holder.add<AdData>().ref<AdData>();
    struct Case {
        int nightMode;
        const char* scene;
    };
    // NightMode 3 selects the night scene; 0 and 1 both lead to the day scene.
    for (const Case& c : {Case{3, "NightScene"}, Case{0, "DayScene"}, Case{1, "DayScene"}}) {
        fx.prefs().setInt("NightMode", c.nightMode);
        fx.prefs().setInt("TruckID", 0);
        openGarage();
        const std::size_t adCalls = fx.logCount(" showads ");
        fx.press("Menu/Garage/Play");
        // Checked before the next frame, while the menu is still loaded: the loading screen has
        // already replaced the stand, and the scene changes in the frame that follows.
        EXPECT_TRUE(fx.active("Menu/Garage/Loading"));
        EXPECT_FALSE(fx.active("Menu/Garage/Stand"));
        EXPECT_EQ(fx.logCount(" showads "), adCalls + 1);
        fx.frames(1);
        EXPECT_EQ(fx.rt().sceneName(), c.scene) << "NightMode " << c.nightMode;
    }
}

TEST_F(VehicleSelectTest, StoredTruckOutsideTheGarageIsReportedNotShown) {
    fx.prefs().setInt("TruckID", 42);
    openGarage();
    EXPECT_TRUE(shownTrucks().empty());
    // At least one, because more than one step may ask for the missing template.
    EXPECT_GE(fx.logCount("VehicleSelect: no truck template for truck 42"), 1u);
    // The flag string has ten places and none for truck 42, so the truck counts as not owned.
    expectOwnedDisplay(false, "truck 42");
    // Plenty of coins, so an unchanged balance shows that the purchase was refused for the missing
    // truck and not for its price.
    fx.prefs().setInt("Coins", 1 << 30);
    fx.press("Menu/Garage/Buy");
    EXPECT_EQ(fx.prefs().getInt("Coins"), 1 << 30);
    EXPECT_EQ(fx.prefs().getString("Vehiclesunlocked"), "1000000000");
}

}  // namespace
}  // namespace th::test
