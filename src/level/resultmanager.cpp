// Paying video rewards.
#include "level/resultmanager.h"

#include "engine/log.h"
#include "engine/math.h"
#include "engine/prefs_store.h"
#include "level/pause.h"
#include "level/vehicle_spawner.h"
#include "progress/keys.h"
#include "progress/level_select.h"
#include "progress/upgrade_system.h"
#include "services/my_toast.h"

namespace th {

Ref<Resultmanager> Resultmanager::mee;

void Resultmanager::VideoReward(RewardAdCall::RewardType_enum type) {
    switch (type) {
        case RewardAdCall::Health_reward:
            MyToast::show("Health_reward");
            if (VehicleSpawner* spawner = VehicleSpawner::mee.get())
                spawner->Respwanpoint();
            else
                Log::warning("Resultmanager: no VehicleSpawner for the health reward");
            if (Pause* pause = Pause::mee.get()) pause->Hideresumepage();
            break;
        case RewardAdCall::Coins_reward:
            MyToast::show("Coins Rewarded");
            prefs().setInt(keys::Coins.name, saturatingAdd(prefs().getInt(keys::Coins.name), kCoinReward));
            if (UpgradeSystem* upgrades = UpgradeSystem::instance.get()) upgrades->UpdateTxt();
            // The level map shows the balance too; without this it kept the old one.
            if (LevelSelect* map = LevelSelect::mee.get()) map->UpdateCoinsTxt();
            break;
        default:
            break;  // not a reward type: nothing is paid
    }
}

}  // namespace th
