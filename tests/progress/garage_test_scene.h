// A garage fixture scene: the garage panel with its stand, lock, buy and play, and the upgrade
// panel beside it, as the menu wires them.
#pragma once

#include <string>

#include "engine/runtime.h"
#include "menu_test_scene.h"
#include "progress/register_progress_types.h"
#include "progress/upgrade_system.h"
#include "progress/vehicle_select.h"

namespace th::test {

// Builds a garage that tests can drive by pressing its buttons. Both behaviours sit on
// "Menu/Garage" and share the stand: the upgrade panel holds the stand itself, the vehicle choice
// holds the point on it. Button presses reach them through handles captured in the click
// callbacks. A test passes installGarage to its runtime, which registers the types and adds the
// menu scene together with the two level scenes that the vehicle choice names. Prices follow
// simple formulas, so a test can work out an expected balance from an index.
constexpr int kTrucks = 10;
constexpr int kTruckPrice = 1000;  // truck n costs n * kTruckPrice
const Vec3 kStandAt{3, 1, -2};

// Each template builds its truck through a callback on the root object, so the name comes from the
// index (Truck0 to Truck9) while tag and body are the same for all ten.
inline std::vector<Template> truckTemplates() {
    std::vector<Template> trucks;
    for (int n = 0; n < kTrucks; ++n)
        trucks.push_back(makeTemplate("Truck" + std::to_string(n), [](SceneObject& root) {
            root.setTag("Player");
            root.createChild("Body");
        }));
    return trucks;
}

// "Menu/Garage" holds both behaviours: the upgrade panel first, so that it is registered when
// the garage is enabled. "Menu/Garage/Upgrades" is the sub-panel of upgrade rows.
inline void buildGarage(Runtime& rt, bool garageActive = true) {
    SceneObject& menu = rt.createObject("Menu");
    SceneObject& garage = menu.createChild("Garage");
    // Set before either behaviour is added, so with garageActive false both are added to an
    // inactive object and a test can activate the finished garage itself.
    garage.setActive(garageActive);
    SceneObject& stand = garage.createChild("Stand");
    SceneObject& point = stand.createChild("Point");
    // Off the origin and turned by 90 degrees, so a truck left at the default pose cannot be
    // mistaken for one placed on the point.
    point.transform().setPosition(kStandAt);
    point.transform().setRotation(Quat::euler(0, 90, 0));

    auto& upgrades = garage.add<UpgradeSystem>();
    upgrades.Spwanpoint_vehicle = stand.ref();
    // play_btn refers to the button's object, while upgradebtn below refers to the Button
    // component.
    upgrades.play_btn = addButton(garage, "Play").object().ref();
    upgrades.vichlepricetag = garage.createChild("PriceTag").ref();
    upgrades.upgradebtn = addButton(garage, "UpgradeButton").ref<Button>();
    upgrades.Rewardbtn = addInactive(garage, "UpgradeReward").ref();
    upgrades.ScoreTXT = addText(garage, "Score").ref<Text>();
    upgrades.Score2TXT = addText(garage, "Score2").ref<Text>();
    SceneObject& rows = garage.createChild("Upgrades");
    upgrades.EngineTXT = addText(rows, "EngineLevel").ref<Text>();
    upgrades.SpeedTXT = addText(rows, "SpeedLevel").ref<Text>();
    upgrades.FuelTXT = addText(rows, "FuelLevel").ref<Text>();
    upgrades.enginePriceText = addText(rows, "EnginePrice").ref<Text>();
    upgrades.speedPriceText = addText(rows, "SpeedPrice").ref<Text>();
    upgrades.fuelPriceText = addText(rows, "FuelPrice").ref<Text>();
    for (int level = 0; level < 10; ++level) {
        // Index 0 is the first upgrade. The three tables differ at every index, for example 500,
        // 1000 and 1500 at index 4, so charging from the wrong table shows in the balance.
        upgrades.enginePrice.push_back(100 * (level + 1));
        upgrades.speedPrice.push_back(200 * (level + 1));
        upgrades.fuelPrice.push_back(300 * (level + 1));
    }

    auto& select = garage.add<VehicleSelect>();
    select.vehicles = truckTemplates();
    select.point = point.ref();
    // Truck 0 costs nothing and truck 3 costs 3000; the list must stay as long as the list of
    // vehicles.
    for (int n = 0; n < kTrucks; ++n) select.Values.push_back(n * kTruckPrice);
    select.Lock = garage.createChild("Lock").ref();
    select.Buy = addButton(garage, "Buy").object().ref();
    select.TotalScore = addText(garage, "Coins").ref<Text>();
    select.VehicleValue = addText(garage, "Price").ref<Text>();
    select.Loading = addInactive(garage, "Loading").ref();
    // Both names must match the scenes added in installGarage.
    select.LevelNameDay = "DayScene";
    select.LevelNameNight = "NightScene";

    // The callbacks run long after this function has returned, so they copy handles instead of
    // referring to its locals.
    Ref<VehicleSelect> garageRef = select.ref<VehicleSelect>();
    Ref<UpgradeSystem> panelRef = upgrades.ref<UpgradeSystem>();
    addButton(garage, "Next", [garageRef] { garageRef->NextVehicle(); });
    addButton(garage, "Prev", [garageRef] { garageRef->PrevVehicle(); });
    // Buy and Play already exist because fields above needed them, so their handlers are attached
    // by child name; rename them in both places.
    garage.child("Buy")->get<Button>()->onClick.add([garageRef] { garageRef->BuyVehicle(); });
    garage.child("Play")->get<Button>()->onClick.add([garageRef] { garageRef->SelectVehicle(); });
    addButton(rows, "EngineUp", [panelRef] { panelRef->EngineUpgrade(); });
    addButton(rows, "SpeedUp", [panelRef] { panelRef->SpeedUpgrade(); });
    addButton(rows, "FuelUp", [panelRef] { panelRef->FuelUpgrade(); });
}

inline void installGarage(Runtime& rt) {
    registerProgressTypes();
    // Uses the default, an active garage. A test that needs it inactive at load has to add its own
    // scene calling buildGarage(r, false).
    rt.addScene("Menu", 1, [](Runtime& r) { buildGarage(r); });
    rt.addScene("DayScene", 2, [](Runtime& r) { r.createObject("Day"); });
    rt.addScene("NightScene", 3, [](Runtime& r) { r.createObject("Night"); });
}

}  // namespace th::test
