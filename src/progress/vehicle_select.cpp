// The garage: showing, browsing, buying and playing the truck on the stand.
#include "progress/vehicle_select.h"

#include "ads/ad_calls.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "progress/keys.h"
#include "progress/upgrade_system.h"

namespace th {

// Keeps the truck on the stand, its price and the ownership buttons in step with ID. Enabling the
// garage loads ID from the store, while browsing changes ID and writes it back, which is how the
// upgrade panel learns which truck is shown. Ownership is one character per truck in a stored flag
// string, and checkVehicleunlock turns it into button states here and on the upgrade panel. Buying
// updates coins and flags and then runs that same check; selecting stores the truck and loads the
// level.
Ref<VehicleSelect> VehicleSelect::instance;
std::string VehicleSelect::Vehiclesunlocked{keys::Vehiclesunlocked.name};

namespace {
// A stored flag string shorter than this is extended by ownedFlags().
constexpr std::size_t kFlagCount = keys::kFirstVehicleFlags.size();
}  // namespace

void VehicleSelect::describe(TypeBuilder<VehicleSelect>& b) {
    b.field("vehicles", &VehicleSelect::vehicles)
        .field("point", &VehicleSelect::point)
        .field("Values", &VehicleSelect::Values)
        .field("Lock", &VehicleSelect::Lock)
        .field("Buy", &VehicleSelect::Buy)
        .field("ID", &VehicleSelect::ID)
        .field("TotalScore", &VehicleSelect::TotalScore)
        .field("VehicleValue", &VehicleSelect::VehicleValue)
        .field("Loading", &VehicleSelect::Loading)
        .field("LevelNameDay", &VehicleSelect::LevelNameDay)
        .field("LevelNameNight", &VehicleSelect::LevelNameNight)
        .op("Checkveh", &VehicleSelect::Checkveh)
        .op("checkVehicleunlock", &VehicleSelect::checkVehicleunlock)
        .op("NextVehicle", &VehicleSelect::NextVehicle)
        .op("PrevVehicle", &VehicleSelect::PrevVehicle)
        .op("BuyVehicle", &VehicleSelect::BuyVehicle)
        .op("SelectVehicle", &VehicleSelect::SelectVehicle)
        .staticField("instance", &instance)
        .staticField("Vehiclesunlocked", &Vehiclesunlocked)
        .statics([] {
            // Puts both statics back to their initial values, so neither an old reference nor a
            // changed key name carries over.
            instance = {};
            Vehiclesunlocked = std::string(keys::Vehiclesunlocked.name);
        });
}

void VehicleSelect::onCreate() { instance = ref<VehicleSelect>(); }

void VehicleSelect::onEnable() {
    // Only a missing key is seeded, so purchases recorded earlier survive each opening of the
    // garage.
    if (!prefs().has(Vehiclesunlocked)) prefs().setString(Vehiclesunlocked, keys::kFirstVehicleFlags);
    Checkveh();
}

void VehicleSelect::Checkveh() {
    ID = prefs().getInt(keys::TruckID.name);
    showTruck();
    if (Text* text = TotalScore.get()) text->text = std::to_string(prefs().getInt(keys::Coins.name));
    showPrice();
    checkVehicleunlock();
}

void VehicleSelect::showTruck() {
    if (ID < 0 || std::size_t(ID) >= vehicles.size() || !vehicles[std::size_t(ID)]) {
        Log::error("VehicleSelect: no truck template for truck " + std::to_string(ID));
        return;
    }
    // Without a wired stand the truck is placed at the default-constructed position and rotation.
    Vec3 position;
    Quat rotation;
    if (SceneObject* stand = point.get()) {
        position = stand->transform().position();
        rotation = stand->transform().rotation();
    }
    runtime().instantiate(vehicles[std::size_t(ID)], position, rotation);
}

void VehicleSelect::showPrice() {
    // On a bad truck number the label keeps the previous price.
    if (ID < 0 || std::size_t(ID) >= Values.size()) {
        Log::error("VehicleSelect: no price for truck " + std::to_string(ID));
        return;
    }
    if (Text* text = VehicleValue.get()) text->text = std::to_string(Values[std::size_t(ID)]);
}

// Existing characters keep their positions, so trucks already flagged stay owned. One append is
// enough for any short string, since the added part alone has kFlagCount characters.
std::string VehicleSelect::ownedFlags() {
    std::string flags = prefs().getString(Vehiclesunlocked);
    if (flags.size() < kFlagCount) {
        prefs().setString(Vehiclesunlocked, flags + std::string(keys::kFirstVehicleFlags));
        flags = prefs().getString(Vehiclesunlocked);
    }
    return flags;
}

void VehicleSelect::checkVehicleunlock() {
    const std::string flags = ownedFlags();
    // The truck number is the index into the flags: with "101", trucks 0 and 2 are owned and truck
    // 1 is not. A number outside the string counts as not owned.
    const bool owned = ID >= 0 && std::size_t(ID) < flags.size() && flags[std::size_t(ID)] == '1';
    if (SceneObject* lock = Lock.get()) lock->setActive(!owned);
    if (SceneObject* buy = Buy.get()) buy->setActive(!owned);
    // The garage's own lock and buy objects are set before this lookup, so they are right even
    // when no panel exists.
    UpgradeSystem* panel = UpgradeSystem::instance.get();
    if (!panel) {
        Log::warning("VehicleSelect: no upgrade panel to switch");
        return;
    }
    if (SceneObject* play = panel->play_btn.get()) play->setActive(owned);
    if (SceneObject* tag = panel->vichlepricetag.get()) tag->setActive(!owned);
    if (Button* upgrade = panel->upgradebtn.get()) upgrade->interactable = owned;
}

void VehicleSelect::NextVehicle() {
    // The cast keeps the arithmetic signed: with no vehicles the limit is -1 and ID stays put,
    // where an unsigned size minus one would wrap to a huge value.
    if (ID < int(vehicles.size()) - 1) ++ID;
    // Stored while browsing, not only on play, because the upgrade panel reads this key to decide
    // which truck a purchase is for.
    prefs().setInt(keys::TruckID.name, ID);
    // The tag lookup has to come before showTruck, or it could find the new truck instead of the
    // old one.
    if (SceneObject* shown = runtime().findWithTag("Player")) shown->destroy();
    showTruck();
    checkVehicleunlock();
    showPrice();
}

void VehicleSelect::PrevVehicle() {
    // Stops at truck 0; the stand is still cleared and refilled there.
    if (ID > 0) --ID;
    prefs().setInt(keys::TruckID.name, ID);
    if (SceneObject* shown = runtime().findWithTag("Player")) shown->destroy();
    showTruck();
    checkVehicleunlock();
    showPrice();
}

// The price, flag and balance tests all come before the first write, so a refused purchase leaves
// the store's coins and ownership as they were.
void VehicleSelect::BuyVehicle() {
    if (ID < 0 || std::size_t(ID) >= Values.size()) {
        Log::error("VehicleSelect: no price for truck " + std::to_string(ID));
        return;
    }
    std::string flags = ownedFlags();
    if (std::size_t(ID) >= flags.size()) {
        Log::error("VehicleSelect: no ownership flag for truck " + std::to_string(ID));
        return;
    }
    const int price = Values[std::size_t(ID)];
    const int coins = prefs().getInt(keys::Coins.name);
    // A price equal to the balance goes through and leaves 0 coins; too few coins end the purchase
    // without a message.
    if (price > coins) return;
    prefs().setInt(keys::truck(ID), keys::kOn);
    prefs().setInt(keys::Coins.name, coins - price);
    if (SceneObject* lock = Lock.get()) lock->setActive(false);
    if (SceneObject* buy = Buy.get()) buy->setActive(false);
    if (Text* text = TotalScore.get()) text->text = std::to_string(coins - price);
    flags[std::size_t(ID)] = '1';
    // flags is a local copy, so it must be stored before checkVehicleunlock reads the string
    // again.
    prefs().setString(Vehiclesunlocked, flags);
    // The play button, price tag and upgrade button follow the new ownership at once.
    checkVehicleunlock();
}

// Ownership is not tested here; checkVehicleunlock shows the play button only for an owned truck.
void VehicleSelect::SelectVehicle() {
    prefs().setInt(keys::TruckID.name, ID);
    if (SceneObject* loading = Loading.get()) loading->setActive(true);
    if (UpgradeSystem* panel = UpgradeSystem::instance.get()) {
        if (SceneObject* stand = panel->Spwanpoint_vehicle.get()) stand->setActive(false);
    } else {
        Log::warning("VehicleSelect: no upgrade panel");
    }
    const bool night = keys::isOn(prefs().getInt(keys::NightMode.name));
    // Both names default to the same scene, so night mode changes the choice only once they are
    // set differently.
    runtime().loadScene(night ? LevelNameNight : LevelNameDay);
    ads::loadads();
}

}  // namespace th
