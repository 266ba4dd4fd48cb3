// The upgrade panel: loading the shown truck's levels and buying one level at a time.
#include "progress/upgrade_system.h"

#include "ads/ad_calls.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "progress/keys.h"
#include "progress/object_path.h"
#include "services/my_toast.h"

namespace th {

// Runs three upgrade rows through shared functions, each row naming by member pointer the level,
// prices and labels it works on. Enabling the panel reads the stored truck number and that truck's
// levels into the fields, and the labels are built from those fields. A purchase reloads them
// first if the stored truck number has changed since, then checks level, price and balance before
// it writes coins and level to the store. The garage reaches the panel's buttons through the
// static instance.
Ref<UpgradeSystem> UpgradeSystem::instance;

// The rows hold pointers to members, not to an object, so these static tables work for whichever
// panel applies them with this->*. The last value makes upgrade() log the level before a purchase;
// the fuel row leaves it off.
const UpgradeSystem::Row UpgradeSystem::kEngine{"engine", &UpgradeSystem::tEngine, &keys::engine,
                                                &UpgradeSystem::enginePrice, &UpgradeSystem::EngineTXT,
                                                &UpgradeSystem::enginePriceText, true};
const UpgradeSystem::Row UpgradeSystem::kSpeed{"speed", &UpgradeSystem::tSpeed, &keys::speed,
                                               &UpgradeSystem::speedPrice, &UpgradeSystem::SpeedTXT,
                                               &UpgradeSystem::speedPriceText, true};
const UpgradeSystem::Row UpgradeSystem::kFuel{"fuel", &UpgradeSystem::tFuel, &keys::fuel,
                                              &UpgradeSystem::fuelPrice, &UpgradeSystem::FuelTXT,
                                              &UpgradeSystem::fuelPriceText, false};

// ToggleUpgradeMenu is registered in its path-taking form, because a caller by name passes text
// and not an object pointer.
void UpgradeSystem::describe(TypeBuilder<UpgradeSystem>& b) {
    b.field("tEngine", &UpgradeSystem::tEngine)
        .field("tSpeed", &UpgradeSystem::tSpeed)
        .field("tFuel", &UpgradeSystem::tFuel)
        .field("maxUpgradeLevel", &UpgradeSystem::maxUpgradeLevel)
        .field("ScoreTXT", &UpgradeSystem::ScoreTXT)
        .field("Score2TXT", &UpgradeSystem::Score2TXT)
        .field("EngineTXT", &UpgradeSystem::EngineTXT)
        .field("SpeedTXT", &UpgradeSystem::SpeedTXT)
        .field("FuelTXT", &UpgradeSystem::FuelTXT)
        .field("enginePrice", &UpgradeSystem::enginePrice)
        .field("speedPrice", &UpgradeSystem::speedPrice)
        .field("fuelPrice", &UpgradeSystem::fuelPrice)
        .field("enginePriceText", &UpgradeSystem::enginePriceText)
        .field("speedPriceText", &UpgradeSystem::speedPriceText)
        .field("fuelPriceText", &UpgradeSystem::fuelPriceText)
        .field("vichlepricetag", &UpgradeSystem::vichlepricetag)
        .field("Spwanpoint_vehicle", &UpgradeSystem::Spwanpoint_vehicle)
        .field("play_btn", &UpgradeSystem::play_btn)
        .field("Rewardbtn", &UpgradeSystem::Rewardbtn)
        .field("upgradebtn", &UpgradeSystem::upgradebtn)
        .op("LoadUpgrade", &UpgradeSystem::LoadUpgrade)
        .op("EngineUpgrade", &UpgradeSystem::EngineUpgrade)
        .op("SpeedUpgrade", &UpgradeSystem::SpeedUpgrade)
        .op("FuelUpgrade", &UpgradeSystem::FuelUpgrade)
        .op("UpdateTxt", &UpgradeSystem::UpdateTxt)
        .op("Watchvideo", &UpgradeSystem::Watchvideo)
        .op("ToggleUpgradeMenu", &UpgradeSystem::toggleUpgradeMenuAt)
        .staticField("instance", &instance)
        .statics([] { instance = {}; });
}

// The garage uses this reference to switch the play button, price tag and upgrade button; a panel
// created later replaces it.
void UpgradeSystem::onCreate() { instance = ref<UpgradeSystem>(); }

void UpgradeSystem::onEnable() {
    Log::info("---************  upgrade open************");
    if (SceneObject* stand = Spwanpoint_vehicle.get()) stand->setActive(true);
    LoadUpgrade();
    // The button is only switched on here; any value other than "yes" leaves it as it was.
    if (AdData::ShowReward == "yes") {
        if (SceneObject* button = Rewardbtn.get()) button->setActive(true);
    }
}

void UpgradeSystem::LoadUpgrade() {
    const int truckNo = prefs().getInt(keys::TruckID.name);
    // Kept beside the levels so that upgrade() can tell when the fields belong to another truck.
    loadedTruck_ = truckNo;
    for (const Row* row : {&kEngine, &kSpeed, &kFuel}) {
        this->*(row->level) = prefs().getInt(row->key(truckNo));
        showLevel(*row);
    }
    UpdateTxt();
    // showPrice reads the level fields, so the loop above has to fill them first. Its result can
    // be ignored because a missing price is already logged.
    for (const Row* row : {&kEngine, &kSpeed, &kFuel}) showPrice(*row);
}

// Level 3 with a maximum of 10 reads "3 /10".
void UpgradeSystem::showLevel(const Row& row) {
    if (Text* text = (this->*(row.levelText)).get())
        text->text = std::to_string(this->*(row.level)) + " /" + std::to_string(maxUpgradeLevel);
}

bool UpgradeSystem::showPrice(const Row& row) {
    const int level = this->*(row.level);
    Text* text = (this->*(row.priceText)).get();
    // The same maximum as the level label: a panel capped below ten levels shows no price for
    // a level it will not sell.
    if (level >= maxUpgradeLevel) {
        if (text) text->text = "Completed";
        return true;
    }
    const std::vector<int>& prices = this->*(row.prices);
    // The maximum and the table length are independent: with a maximum of 10 and only 8 prices,
    // level 8 passes the test above and is stopped here, leaving the label's old text in place.
    if (level < 0 || std::size_t(level) >= prices.size()) {
        Log::error(std::string("UpgradeSystem: no ") + row.name + " price for level " + std::to_string(level));
        return false;
    }
    if (text) text->text = std::to_string(prices[std::size_t(level)]) + " $";
    return true;
}

void UpgradeSystem::EngineUpgrade() { upgrade(kEngine); }
void UpgradeSystem::SpeedUpgrade() { upgrade(kSpeed); }
void UpgradeSystem::FuelUpgrade() { upgrade(kFuel); }

// Every refusal returns before the first write to the store, so a failed purchase changes neither
// the coins nor the stored level.
void UpgradeSystem::upgrade(const Row& row) {
    // The garage browses without reloading this panel; buying for the truck on the stand with
    // another truck's levels would store a wrong level under its key.
    const int truckNo = prefs().getInt(keys::TruckID.name);
    if (truckNo != loadedTruck_) LoadUpgrade();
    // A reference to the row's own field, so the increment below also changes what showLevel and
    // showPrice read.
    int& level = this->*(row.level);
    if (level >= maxUpgradeLevel) return;
    if (row.logsLevel) Log::info(std::to_string(level));
    const std::vector<int>& prices = this->*(row.prices);
    if (level < 0 || std::size_t(level) >= prices.size()) {
        Log::error(std::string("UpgradeSystem: no ") + row.name + " price for level " + std::to_string(level));
        return;
    }
    const int price = prices[std::size_t(level)];
    const int coins = prefs().getInt(keys::Coins.name);
    // A balance equal to the price is enough and leaves 0 coins.
    if (coins < price) {
        MyToast::show(" NO Enough Coins ");
        return;
    }
    // For example, level 3 at a price of 500 with 1200 coins stores 700 coins and level 4, and the
    // price label moves on to prices[4].
    prefs().setInt(keys::Coins.name, coins - price);
    ++level;
    prefs().setInt(row.key(truckNo), level);
    UpdateTxt();
    showLevel(row);
    showPrice(row);
}

// Both balance labels: the garage's and the panel's own, so a coin reward refreshes the one the
// player is looking at.
void UpgradeSystem::UpdateTxt() {
    const std::string coins = std::to_string(prefs().getInt(keys::Coins.name));
    if (Text* text = ScoreTXT.get()) text->text = coins;
    if (Text* text = Score2TXT.get()) text->text = coins;
}

// No coins are added here; the balance labels change only when UpdateTxt runs again.
void UpgradeSystem::Watchvideo() { ads::showRewardVideo(RewardAdCall::Coins_reward); }

void UpgradeSystem::ToggleUpgradeMenu(SceneObject* target) {
    if (!target) {
        Log::warning("UpgradeSystem: ToggleUpgradeMenu without a target");
        return;
    }
    target->setActive(!target->activeSelf());
}

// A path without an object is logged by objectAtPath and ends here, so the null test in
// ToggleUpgradeMenu serves callers that pass a pointer.
void UpgradeSystem::toggleUpgradeMenuAt(const std::string& path) {
    if (SceneObject* target = objectAtPath(runtime(), path, "UpgradeSystem.ToggleUpgradeMenu")) ToggleUpgradeMenu(target);
}

}  // namespace th
