// The menu scene as built from the game's data: the splash reaching it, first-run defaults, the
// level map's locks and best times, buying, paint and upgrades per truck, the settings panel's
// keys, the display settings at scene start, and the save-point flag cleared at every load.
#include <gtest/gtest.h>

#include "ads/ad_data.h"
#include "content/game_content.h"
#include "content/menu/menu_data.h"
#include "engine/media.h"
#include "engine/prefs_store.h"
#include "kit/color_table.h"
#include "kit/paint.h"
#include "kit/truck_catalog.h"
#include "level/resultmanager.h"
#include "progress/fps_display.h"
#include "progress/save_point_flag.h"
#include "progress/upgrade_system.h"
#include "progress/vehicle_select.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

const std::string kMap = "Menu/LevelMap";
const std::string kBar = "Menu/MapBar";
const std::string kGarage = "Menu/Garage";
const std::string kRows = "Menu/Garage/Upgrades";

// The object path of a level's button on the map: level(3) is "Menu/LevelMap/Level3".
std::string level(int n) { return kMap + "/Level" + std::to_string(n); }

// GoogleTest builds this fixture anew for each test. Expected prices and limits come from data,
// read the same way the game reads them, so a change to the price list does not need new numbers
// here.
class MenuSceneTest : public ::testing::Test {
   protected:
    GameFixture fx{content::installGame};
    content::MenuData data = content::menuData();

    // Loads the menu and runs its first frame (before-first-frame calls included).
    void openMenu() {
        // Preferences that the menu reads at its start must be stored before this call, because
        // later writes to the store are not picked up by what is already on screen.
        fx.loadNow("Menu");
        fx.frames(1);
    }
    // Opens the garage from the map through level 1, which is always open.
    void openGarage() {
        openMenu();
        fx.press(level(1));
        fx.frames(1);
    }
    int coins() { return fx.prefs().getInt("Coins"); }
    // Finds the displayed truck by its tag. The result is null when the stand is empty, as after
    // Back.
    SceneObject* truckOnStand() { return fx.rt().findWithTag("Player"); }
    // Owns truck n (flags and marker), as a purchase leaves them.
    void own(int truck) {
        // The string holds one character per truck, with the truck number as its index: own(1) on
        // a fresh store gives "1100000000". Flags already stored are kept. The default has ten
        // characters, so truck must be from 0 to 9.
        std::string flags =
            fx.prefs().has("Vehiclesunlocked") ? fx.prefs().getString("Vehiclesunlocked") : "1000000000";
        flags[std::size_t(truck)] = '1';
        fx.prefs().setString("Vehiclesunlocked", flags);
    }
};

TEST_F(MenuSceneTest, SplashOpensTheMenuOnItsFirstFrameAlsoAfterARestart) {
    // The first pass starts on a fresh store and the second on the store the first one left, so
    // the splash must lead to the menu in both states.
    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(fx.rt().sceneName(), "FirstScene") << "start " << start;
        fx.frames(1);
        EXPECT_EQ(fx.rt().sceneName(), "Menu") << "start " << start;
        // The frame before this one belonged to the splash. This is the menu's own first frame,
        // after which the map must be showing.
        fx.frames(1);
        EXPECT_TRUE(fx.active(kMap));
        fx.restart();
    }
}

TEST_F(MenuSceneTest, FirstRunWritesTheDefaultsOnceAndOpensOnTheMap) {
    // The defaults below prove something only if nothing was stored before the menu opened.
    ASSERT_FALSE(fx.prefs().has("Coins"));
    openMenu();
    EXPECT_EQ(coins(), data.startingScore);
    EXPECT_EQ(fx.text(kBar + "/Coins"), std::to_string(data.startingScore));
    // The value 3 marks the first run as done. Other tests store it themselves so that the
    // starting balance does not replace the coins they set.
    EXPECT_EQ(fx.prefs().getInt("FirstRun"), 3);
    EXPECT_EQ(fx.prefs().getFloat("ViewDistance"), 430.0f);
    EXPECT_EQ(fx.prefs().getInt("Levelsunlocked"), 1);
    EXPECT_FALSE(fx.prefs().has("Vehiclesunlocked"));  // the garage writes it when first shown
    EXPECT_TRUE(fx.active(kMap));
    EXPECT_TRUE(fx.active(kBar));
    EXPECT_FALSE(fx.active(kGarage));
    EXPECT_FALSE(fx.active("Menu/Settings"));
    EXPECT_EQ(fx.active(kBar + "/Reward"), AdData::ShowReward == "yes");
    // The map's opening position goes with the progress stored: this value with one level
    // unlocked, 4407 with four in the test below.
    EXPECT_FLOAT_EQ(fx.get(kMap).transform().localPosition().x, 5298.462890625f);
    EXPECT_FALSE(fx.active(level(1) + "/Lock"));
    // Level 1 is checked above as open, so the locks start at level 2 and run to the last level.
    for (int n = 2; n <= data.levelCount; ++n) EXPECT_TRUE(fx.active(level(n) + "/Lock")) << n;
    // The map must end at levelCount, with no button for a level beyond it.
    EXPECT_FALSE(fx.get(kMap).child("Level" + std::to_string(data.levelCount + 1)));

    // A balance unlike the starting one shows whether the second start writes the defaults again.
    // The store survives the restart, and the two frames are the splash and then the menu.
    fx.prefs().setInt("Coins", 12);
    fx.restart();
    fx.frames(2);
    EXPECT_EQ(coins(), 12);
    EXPECT_EQ(fx.text(kBar + "/Coins"), "12");
}

TEST_F(MenuSceneTest, MapShowsLocksAndBestTimesOfFinishedLevels) {
    // FirstRun is not stored here, so the first-run defaults are written during this load as well.
    // They must leave the 4 in place.
    fx.prefs().setInt("Levelsunlocked", 4);
    struct Best {
        int level;
        float minutes, seconds;
        const char* text;
    };
    // Minutes and seconds are both padded to two digits: 0 and 5 give "00:05", while 12 and 30
    // fill their places already.
    const Best bests[] = {{1, 1, 7, "01:07"}, {2, 12, 30, "12:30"}, {3, 0, 5, "00:05"}};
    for (const Best& b : bests) {
        fx.prefs().setInt("First" + std::to_string(b.level), 3);
        fx.prefs().setFloat("Minutes" + std::to_string(b.level), b.minutes);
        fx.prefs().setFloat("Seconds" + std::to_string(b.level), b.seconds);
    }
    // Times without the stored marker are not shown.
    fx.prefs().setFloat("Minutes4", 3);
    openMenu();
    for (const Best& b : bests) EXPECT_EQ(fx.text(level(b.level) + "/Best"), b.text) << b.level;
    EXPECT_EQ(fx.text(level(4) + "/Best"), "");
    // The stored count includes the last open level: with 4 stored, levels 1 to 4 have no lock and
    // level 5 has one.
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(fx.active(level(n) + "/Lock"), n > 4) << n;
    EXPECT_FLOAT_EQ(fx.get(kMap).transform().localPosition().x, 4407.0f);
}

TEST_F(MenuSceneTest, ChoosingALevelOpensTheGarageOnlyWhenTheLevelIsOpen) {
    fx.prefs().setInt("Levelsunlocked", 7);
    openMenu();
    // Level 8 is the first locked one when 7 are unlocked. Pressing it must neither store a choice
    // nor leave the map.
    fx.press(level(8));
    EXPECT_FALSE(fx.prefs().has("LevelID"));
    EXPECT_TRUE(fx.active(kMap));
    EXPECT_FALSE(fx.active(kGarage));

    fx.press(level(7));
    EXPECT_EQ(fx.prefs().getInt("LevelID"), 7);
    EXPECT_FALSE(fx.active(kMap));
    EXPECT_FALSE(fx.active(kBar));  // the bar follows the map
    EXPECT_TRUE(fx.active(kGarage));
    // The key was absent until now. Showing the garage wrote the default, in which only truck 0 is
    // owned.
    EXPECT_EQ(fx.prefs().getString("Vehiclesunlocked"), "1000000000");
    ASSERT_NE(truckOnStand(), nullptr);
    EXPECT_EQ(truckOnStand()->name(), "Truck0");

    // Back: the truck leaves the stand and the map returns.
    fx.press(kGarage + "/Back");
    // A frame is run before the stand is looked up, so that the truck's removal has taken effect.
    fx.frames(1);
    EXPECT_EQ(truckOnStand(), nullptr);
    EXPECT_FALSE(fx.active(kGarage));
    EXPECT_TRUE(fx.active(kMap));
    EXPECT_TRUE(fx.active(kBar));
}

TEST_F(MenuSceneTest, NightSwitchPicksTheSceneThatPlayLoads) {
    struct Case {
        bool night;
        const char* scene;
    };
    // The night case comes first, so the second case has a stored 3 that switching off must
    // replace with 0.
    for (const Case& c : {Case{true, "MainLevelNight"}, Case{false, "MainLevel"}}) {
        openMenu();
        fx.get(kBar + "/NightMode").get<Toggle>()->setIsOn(c.night);
        fx.frames(1);
        EXPECT_EQ(fx.prefs().getInt("NightMode"), c.night ? 3 : 0);
        fx.press(level(1));
        fx.press(kGarage + "/Play");
        // The loading panel shows as soon as Play is pressed, while the scene itself changes only
        // with the next frame.
        EXPECT_TRUE(fx.active("Menu/Loading"));
        fx.frames(1);
        EXPECT_EQ(fx.rt().sceneName(), c.scene);
    }
}

TEST_F(MenuSceneTest, BuyingTheSecondTruckNeedsAtLeastItsCatalogPrice) {
    const int price = truckCatalog().trucks.at(1).price;
    // A free truck would make the case of one coin short a negative balance and leave no purchase
    // to refuse.
    ASSERT_GT(price, 0);
    struct Case {
        int coins;
        bool bought;
    };
    // These are the two sides of the limit: one coin short is refused, and the exact price is
    // accepted and leaves 0.
    for (const Case& c : {Case{price - 1, false}, Case{price, true}}) {
        // The store outlives a restart, so each case writes every key it depends on, including the
        // flags a purchase would have changed.
        fx.restart();
        fx.prefs().setString("Vehiclesunlocked", "1000000000");
        // The stored truck is the one the garage opens on, so truck 1 and its price show without
        // pressing Next.
        fx.prefs().setInt("TruckID", 1);
        fx.prefs().setInt("FirstRun", 3);
        fx.prefs().setInt("Coins", c.coins);
        openGarage();
        EXPECT_EQ(fx.text(kGarage + "/PriceTag/Value"), std::to_string(price));
        fx.press(kGarage + "/Buy");
        const std::string context = "coins " + std::to_string(c.coins);
        // A refused purchase must leave both the flags and the balance as they were. A successful
        // one sets the character at index 1.
        EXPECT_EQ(fx.prefs().getString("Vehiclesunlocked"), c.bought ? "1100000000" : "1000000000")
            << context;
        EXPECT_EQ(coins(), c.bought ? 0 : c.coins) << context;
        // The remaining controls follow ownership: Play and the upgrade button become usable just
        // when the lock and the price tag go away.
        EXPECT_EQ(fx.active(kGarage + "/Play"), c.bought) << context;
        EXPECT_EQ(fx.active(kGarage + "/Lock"), !c.bought) << context;
        EXPECT_EQ(fx.active(kGarage + "/PriceTag"), !c.bought) << context;
        EXPECT_EQ(fx.get(kGarage + "/UpgradeButton").get<Button>()->interactable, c.bought) << context;
        EXPECT_EQ(fx.text(kGarage + "/Coins"), std::to_string(coins())) << context;
    }
}

TEST_F(MenuSceneTest, ColourIsStoredPerTruckAndPaintsTheStand) {
    own(1);
    openGarage();
    const std::vector<Color>& colors = truckColors();
    struct Case {
        int truck, color;
    };
    for (const Case& c : {Case{0, 5}, Case{1, 2}}) {
        // The garage opens on truck 0, so one press of Next reaches truck 1 for the second case.
        if (c.truck == 1) fx.press(kGarage + "/Next");
        fx.press(kGarage + "/Colors/Color" + std::to_string(c.color));
        EXPECT_EQ(fx.prefs().getInt("TruckColor" + std::to_string(c.truck)), c.color);
        // The number in the button's name is an index into truckColors(). The paint is checked
        // without running a frame, so the press itself must apply it.
        EXPECT_EQ(truckOnStand()->findPath("Body")->get<Paint>()->color, colors[std::size_t(c.color)]);
    }
    // Painting truck 1 must not touch the colour stored for truck 0.
    EXPECT_EQ(fx.prefs().getInt("TruckColor0"), 5);
    // The stored colour is the one the truck shows when it comes back to the stand.
    fx.press(kGarage + "/Prev");
    fx.frames(1);
    EXPECT_EQ(truckOnStand()->findPath("Body")->get<Paint>()->color, colors[5]);
}

TEST_F(MenuSceneTest, UpgradesArePerTruckAndPricedFromTheData) {
    own(1);
    // The marker keeps the starting balance from replacing these coins, which have to pay for all
    // four upgrades below.
    fx.prefs().setInt("FirstRun", 3);
    fx.prefs().setInt("Coins", 100000);
    openGarage();
    EXPECT_FALSE(fx.active(kRows));
    fx.press(kGarage + "/UpgradeButton");
    ASSERT_TRUE(fx.active(kRows));
    // The row shows the level, a space, and then the maximum: with a maximum of 10, an engine
    // without upgrades reads "0 /10".
    const std::string max = " /" + std::to_string(data.maxUpgradeLevel);
    EXPECT_EQ(fx.text(kRows + "/Engine/Level"), "0" + max);
    EXPECT_EQ(fx.text(kRows + "/Engine/Price"), std::to_string(data.enginePrice[0]) + " $");

    struct Case {
        int truck;
        const char* row;
        const char* key;
        const std::vector<int>* prices;
    };
    // The cases are grouped by truck because the loop only moves forward with Next. The engine is
    // bought twice to show that the second step is charged at the second price.
    const Case cases[] = {{0, "Engine", "Engine", &data.enginePrice},
                          {0, "Engine", "Engine", &data.enginePrice},
                          {1, "Speed", "Speed", &data.speedPrice},
                          {1, "Fuel", "Fuel", &data.fuelPrice}};
    int truck = 0;
    for (const Case& c : cases) {
        if (c.truck != truck) {
            fx.press(kGarage + "/Next");  // browsing closes the rows
            EXPECT_FALSE(fx.active(kRows));
            fx.press(kGarage + "/UpgradeButton");
            truck = c.truck;
        }
        const std::string key = c.key + std::to_string(c.truck);
        // A key that was never written reads as 0, which is the level of a truck without upgrades.
        const int before = fx.prefs().getInt(key);
        const int balance = coins();
        fx.press(kRows + "/" + c.row + "/Buy");
        EXPECT_EQ(fx.prefs().getInt(key), before + 1) << key;
        // The level before the purchase is the index of its price. The first engine upgrade costs
        // enginePrice[0] and the second enginePrice[1].
        EXPECT_EQ(coins(), balance - (*c.prices)[std::size_t(before)]) << key;
        EXPECT_EQ(fx.text(kRows + "/" + c.row + "/Level"), std::to_string(before + 1) + max) << key;
        // The label moves on to the next step's price. After the second engine purchase that is
        // enginePrice[2], so the list needs at least three entries for this check.
        EXPECT_EQ(fx.text(kRows + "/" + c.row + "/Price"),
                  std::to_string((*c.prices)[std::size_t(before + 1)]) + " $");
        EXPECT_EQ(fx.text(kRows + "/Coins"), std::to_string(coins())) << key;
        EXPECT_EQ(fx.text(kGarage + "/Coins"), std::to_string(coins())) << key;
    }
    // Each level is stored under the upgrade's name followed by the truck number. Upgrades bought
    // for one truck must not even create the other truck's key.
    EXPECT_EQ(fx.prefs().getInt("Engine0"), 2);
    EXPECT_FALSE(fx.prefs().has("Engine1"));
    EXPECT_FALSE(fx.prefs().has("Speed0"));
    EXPECT_EQ(fx.prefs().getInt("Speed1"), 1);
    EXPECT_EQ(fx.prefs().getInt("Fuel1"), 1);
}

TEST_F(MenuSceneTest, SettingsPanelStoresEveryKey) {
    openMenu();
    fx.press(kBar + "/Settings");
    ASSERT_TRUE(fx.active("Menu/Settings"));
    fx.frames(1);
    const std::string panel = "Menu/Settings/";
    // First-run values show on the switches.
    EXPECT_TRUE(fx.get(panel + "AmbientSound").get<Toggle>()->isOn());
    EXPECT_TRUE(fx.get(panel + "ColorGrading").get<Toggle>()->isOn());
    EXPECT_FALSE(fx.get(panel + "Bloom").get<Toggle>()->isOn());
    EXPECT_FLOAT_EQ(fx.get(panel + "ViewDistance").get<Slider>()->value(), 430.0f);
    struct Case {
        const char* toggle;
        const char* key;
    };
    // Button and key names are listed separately because they can differ: the ColorGrading switch
    // is stored as AmplifyColor.
    for (const Case& c :
         {Case{"AmbientSound", "AmbientSound"}, Case{"Bloom", "Bloom"}, Case{"ShowFPS", "ShowFPS"},
          Case{"ColorGrading", "AmplifyColor"}, Case{"Fog", "Fog"}}) {
        Toggle& toggle = *fx.get(panel + c.toggle).get<Toggle>();
        // Some switches are already on from the first-run values, so going on, off and on again
        // makes each one change in both directions.
        for (bool on : {true, false, true}) {
            toggle.setIsOn(on);
            // The fallback of -1 tells a key that was never written from a stored 0.
            EXPECT_EQ(fx.prefs().getInt(c.key, -1), on ? 3 : 0) << c.toggle;
        }
    }
    // The fraction shows that the distance is stored as a float and not rounded to a whole number.
    fx.get(panel + "ViewDistance").get<Slider>()->setValue(640.5f);
    EXPECT_FLOAT_EQ(fx.prefs().getFloat("ViewDistance"), 640.5f);

    struct Press {
        std::string button;
        const char* key;
        int stored;
    };
    // Quality stores the position of the name in qualityNames, Resolution the number in the
    // button's name, and Controls a code from 0 to 2. In each group the button that stores the
    // lowest value is pressed last, so it has to replace a higher one.
    const Press presses[] = {
        {"Quality/" + data.qualityNames.back(), "Quality", int(data.qualityNames.size()) - 1},
        {"Quality/" + data.qualityNames.front(), "Quality", 0},
        {"Resolution/R1080", "Resolution", 1080},
        {"Resolution/R506", "Resolution", 506},
        {"Controls/Tilt", "Controll", 2},
        {"Controls/Wheel", "Controll", 1},
        {"Controls/Arrows", "Controll", 0}};
    for (const Press& p : presses) {
        fx.press(panel + p.button);
        EXPECT_EQ(fx.prefs().getInt(p.key, -1), p.stored) << p.button;
    }
    fx.press(panel + "Close");
    EXPECT_FALSE(fx.active("Menu/Settings"));
}

TEST_F(MenuSceneTest, StoredDisplaySettingsApplyAtMenuStart) {
    struct Case {
        int flag;
        bool on;
    };
    // Only 3 counts as on. The case with 1 guards against reading the flag as any value other than
    // zero.
    for (const Case& c : {Case{3, true}, Case{0, false}, Case{1, false}}) {
        // Without the marker, the first-run defaults could replace the values set below before the
        // menu applies them.
        fx.prefs().setInt("FirstRun", 3);
        fx.prefs().setInt("Bloom", c.flag);
        fx.prefs().setInt("ShowFPS", c.flag);
        fx.prefs().setInt("AmbientSound", c.flag);
        fx.prefs().setFloat("ViewDistance", 512.0f);
        openMenu();
        const std::string context = "flag " + std::to_string(c.flag);
        SceneObject& camera = fx.get("Menu/Main Camera");
        // The stored Bloom flag switches the camera's image effect, and ViewDistance becomes its
        // far clip plane.
        EXPECT_EQ(camera.get<ImageEffect>()->enabled, c.on) << context;
        EXPECT_FLOAT_EQ(camera.get<Camera>()->farClipPlane, 512.0f) << context;
        EXPECT_EQ(fx.get("Menu/AmbientSound").get<AudioSource>()->isPlaying(), c.on) << context;
        EXPECT_EQ(fx.get("Menu/FPS").get<FPSDisplay>()->enabled(), c.on) << context;
        EXPECT_FALSE(fx.active("Menu/Overlay")) << context;
    }
}

// The video buttons of the map and the upgrade rows pay through the menu's reward receiver; each
// balance on screen shows the new total.
TEST_F(MenuSceneTest, ACoinRewardIsPaidInTheMenuAndShownOnEveryBalance) {
    fx.prefs().setInt("FirstRun", 3);
    fx.prefs().setInt("Coins", 400);
    openMenu();
    ASSERT_NE(Resultmanager::mee.get(), nullptr);
    // The shared receiver must be the one in this menu, not one left from another scene.
    EXPECT_EQ(&Resultmanager::mee->object(), &fx.get("Menu/Results"));
    Resultmanager::mee->VideoReward(RewardAdCall::Coins_reward);
    // A coin reward adds 250: 400 becomes 650 here, and the second reward below makes it 900.
    EXPECT_EQ(coins(), 650);
    EXPECT_EQ(fx.text(kBar + "/Coins"), "650");

    fx.press(level(1));
    fx.press(kGarage + "/UpgradeButton");
    // The rows must be open before the second reward, because the check covers the balance shown
    // there as well as the one in the garage.
    ASSERT_TRUE(fx.active(kRows));
    Resultmanager::mee->VideoReward(RewardAdCall::Coins_reward);
    EXPECT_EQ(coins(), 900);
    EXPECT_EQ(fx.text(kGarage + "/Coins"), "900");
    EXPECT_EQ(fx.text(kRows + "/Coins"), "900");
}

// Coming back from the garage after a purchase, the map shows the balance the store holds.
TEST_F(MenuSceneTest, TheMapShowsTheBalanceLeftByTheGarage) {
    fx.prefs().setInt("FirstRun", 3);
    fx.prefs().setInt("Coins", 1000);
    openGarage();
    fx.press(kGarage + "/UpgradeButton");
    fx.press(kRows + "/Engine/Buy");
    // The starting 1000 coins must cover the first engine price, otherwise the purchase is refused
    // and the check below stops the test.
    const int left = 1000 - data.enginePrice[0];
    ASSERT_EQ(coins(), left);
    fx.press(kRows + "/Close");
    fx.press(kGarage + "/Back");
    fx.frames(1);
    ASSERT_TRUE(fx.active(kBar));
    // The map's label was filled before the purchase, so it would still read 1000 if coming back
    // did not refresh it.
    EXPECT_EQ(fx.text(kBar + "/Coins"), std::to_string(left));
}

TEST_F(MenuSceneTest, EveryMenuLoadClearsTheSavePointRun) {
    // The first load replaces the splash scene and the second replaces the menu itself. The flag
    // is static and outlives scenes, so it is raised again before each load.
    for (int load = 0; load < 2; ++load) {
        SavePointRun::Playfromsavepoint = true;
        fx.loadNow("Menu");
        // No frame is run after the load, so the flag must already be cleared by the loading
        // itself.
        EXPECT_FALSE(SavePointRun::Playfromsavepoint) << "load " << load;
    }
}

}  // namespace
}  // namespace th::test
