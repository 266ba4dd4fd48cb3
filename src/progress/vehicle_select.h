// The garage: one truck on the stand, browsing, buying with coins, and play.
#pragma once

#include <string>
#include <vector>

#include "engine/describe.h"
#include "engine/runtime.h"
#include "engine/widgets.h"

namespace th {

class VehicleSelect : public Behaviour {
    TH_BEHAVIOUR(VehicleSelect)
public:
    static void describe(TypeBuilder<VehicleSelect>& b);

    static Ref<VehicleSelect> instance;
    // Key name of the owned-truck flags.
    static std::string Vehiclesunlocked;

    // Display truck templates; entry n is truck number n (the level's spawner uses the same order).
    std::vector<Template> vehicles;
    // Where the shown truck stands (its position and rotation).
    ObjectRef point;
    // Price in coins of each truck, by truck number.
    std::vector<int> Values;
    ObjectRef Lock;
    ObjectRef Buy;
    int ID = 0;
    Ref<Text> TotalScore;
    Ref<Text> VehicleValue;
    ObjectRef Loading;
    std::string LevelNameDay = "MainLevel";
    std::string LevelNameNight = "MainLevel";

    void Checkveh();
    void checkVehicleunlock();
    void NextVehicle();
    void PrevVehicle();
    void BuyVehicle();
    void SelectVehicle();

    void onCreate() override;
    void onEnable() override;

private:
    // The flag string, extended by appending the first-time value when it is short.
    std::string ownedFlags();
    void showTruck();
    void showPrice();
};

}  // namespace th
