// Turns the bought upgrade levels into the truck's engine power, top speed and fuel interval at
// level start (not in garage or menu scenes).
//
// The fuel interval belongs to the level manager, which the kit does not know: it is published
// in `fuelInterval` and handed to applyFuelInterval when content set one (the truck template's
// options carry it), e.g. a hook that writes it into the scene's level manager.
#pragma once

#include <functional>
#include <vector>

#include "engine/describe.h"

namespace th {

class UpgradeLoader : public Behaviour {
    TH_BEHAVIOUR(UpgradeLoader)
   public:
    static void describe(TypeBuilder<UpgradeLoader>& b) {
        b.field("engineTable", &UpgradeLoader::engineTable)
            .field("speedTable", &UpgradeLoader::speedTable)
            .field("fuelTable", &UpgradeLoader::fuelTable)
            .field("enginePower", &UpgradeLoader::enginePower)
            .field("topSpeed", &UpgradeLoader::topSpeed)
            .field("fuelInterval", &UpgradeLoader::fuelInterval)
            .field("applied", &UpgradeLoader::applied)
            .op("LoadUpgrades", &UpgradeLoader::LoadUpgrades);
    }

    // Indexed by upgrade level (0 = nothing bought).
    std::vector<float> engineTable;  // N
    std::vector<float> speedTable;   // km/h
    std::vector<float> fuelTable;    // seconds per fuel unit
    // What was applied (read only); 0 until then.
    float enginePower = 0, topSpeed = 0, fuelInterval = 0;
    bool applied = false;
    std::function<void(Runtime&, float seconds)> applyFuelInterval;

    // With T = "TruckID": engine power = engineTable["Engine" + T], top speed =
    // speedTable["Speed" + T], fuel interval = fuelTable["Fuel" + T]. A level outside its table
    // is an error line and that value stays as it was. Does nothing in garage and menu scenes.
    void LoadUpgrades();

    void onStart() override { LoadUpgrades(); }
};

}  // namespace th
