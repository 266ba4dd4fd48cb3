// Applying upgrade levels to the truck and the level.
#include "kit/upgrade_loader.h"

#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "kit/scene_rules.h"
#include "kit/vehicle_controller.h"

namespace th {

using namespace kit;
namespace {

// The table entry for the stored level of key, or nothing (with an error line).
const float* entryFor(PrefsStore& prefs, const std::string& key, const std::vector<float>& table,
                      const char* what) {
    // The level is used directly as an index: a table of three entries accepts 0 to 2, and an
    // empty one rejects every level. The returned pointer refers into table, so it must be used
    // before the table changes.
    const int level = prefs.getInt(key);
    if (level >= 0 && level < int(table.size())) return &table[std::size_t(level)];
    Log::error("UpgradeLoader: " + key + " = " + std::to_string(level) + " is outside the " + what +
               " table (" + std::to_string(table.size()) + " levels)");
    return nullptr;
}

}  // namespace

void UpgradeLoader::LoadUpgrades() {
    if (isShowroomScene(runtime().sceneName())) return;
    // The number becomes the key's suffix: TruckID 2 reads Engine2, Speed2 and Fuel2.
    const std::string truck = std::to_string(prefs().getInt("TruckID"));
    // Without a controller the values are still published in this loader's own fields.
    auto* controller = object().get<VehicleController>();
    if (const float* power = entryFor(prefs(), "Engine" + truck, engineTable, "engine")) {
        enginePower = *power;
        if (controller) controller->enginePower = *power;
    }
    if (const float* speed = entryFor(prefs(), "Speed" + truck, speedTable, "speed")) {
        topSpeed = *speed;
        if (controller) controller->topSpeed = *speed;
    }
    if (const float* interval = entryFor(prefs(), "Fuel" + truck, fuelTable, "fuel")) {
        fuelInterval = *interval;
        // Calling an empty std::function throws, so an unset hook is skipped.
        if (applyFuelInterval) applyFuelInterval(runtime(), *interval);
    }
    // Set once the load has run, even if a level was outside its table.
    applied = true;
}

}  // namespace th
