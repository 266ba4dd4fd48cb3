// The garage's upgrade panel: engine, speed and fuel levels of the shown truck, bought with coins.
#pragma once

#include <string>
#include <vector>

#include "engine/describe.h"
#include "engine/widgets.h"

namespace th {

class UpgradeSystem : public Behaviour {
    TH_BEHAVIOUR(UpgradeSystem)
public:
    static void describe(TypeBuilder<UpgradeSystem>& b);

    static Ref<UpgradeSystem> instance;

    // Levels of the truck that "TruckID" named when the panel was last shown.
    int tEngine = 0;
    int tSpeed = 0;
    int tFuel = 0;
    int maxUpgradeLevel = 10;

    Ref<Text> ScoreTXT;
    Ref<Text> Score2TXT;
    Ref<Text> EngineTXT;
    Ref<Text> SpeedTXT;
    Ref<Text> FuelTXT;
    // Price of the next level, indexed by the current level.
    std::vector<int> enginePrice;
    std::vector<int> speedPrice;
    std::vector<int> fuelPrice;
    Ref<Text> enginePriceText;
    Ref<Text> speedPriceText;
    Ref<Text> fuelPriceText;

    ObjectRef vichlepricetag;
    ObjectRef Spwanpoint_vehicle;
    ObjectRef play_btn;
    ObjectRef Rewardbtn;
    Ref<Button> upgradebtn;

    void LoadUpgrade();
    void EngineUpgrade();
    void SpeedUpgrade();
    void FuelUpgrade();
    // Shows the stored coin balance in ScoreTXT and Score2TXT; called after a coin reward.
    void UpdateTxt();
    void Watchvideo();
    // Switches target to the opposite of its own active state.
    void ToggleUpgradeMenu(SceneObject* target);

    void onCreate() override;
    void onEnable() override;

private:
    // One upgrade row: its level field, key prefix, price table and labels.
    struct Row {
        const char* name;
        int UpgradeSystem::*level;
        std::string (*key)(int truckNo);
        std::vector<int> UpgradeSystem::*prices;
        Ref<Text> UpgradeSystem::*levelText;
        Ref<Text> UpgradeSystem::*priceText;
        bool logsLevel;
    };
    static const Row kEngine, kSpeed, kFuel;

    void loadRow(const Row& row, int truckNo);
    void upgrade(const Row& row);
    // Price label of a level; false (and an error line) when the table has no entry for it.
    bool showPrice(const Row& row);
    void showLevel(const Row& row);
    void toggleUpgradeMenuAt(const std::string& path);

    // The truck whose levels the fields hold; a purchase after browsing reloads first.
    int loadedTruck_ = -1;
};

}  // namespace th
