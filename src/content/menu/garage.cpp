// The garage panel: the catalogue's trucks on a stand, browsing, price, lock, buy, play and paint.
#include "content/menu/menu_parts.h"
#include "content/menu/truck_card.h"
#include "content/menu/turntable.h"
#include "content/ui/lock_icon.h"
#include "content/ui/ui_builder.h"
#include "kit/color_table.h"
#include "kit/truck_catalog.h"
#include "progress/color_picker.h"
#include "progress/main_utility.h"
#include "progress/upgrade_system.h"
#include "progress/vehicle_select.h"

namespace th::content::menu {

namespace {

const Vec3 kStandAt{0, 0, 0};
constexpr float kStandYaw = 150;  // three-quarter view from the menu camera

void buildColorButtons(SceneObject& garage) {
    SceneObject& colors = ui::panel(garage, "Colors", {60, 220, 120, 640});
    auto& picker = colors.add<ColorPicker>();
    picker.Colors = truckColors();
    for (int i = 0; i < int(picker.Colors.size()); ++i) {
        const Rect at{60, 220 + float(i) * 80, 70, 70};  // the last ends above Back
        Button& button = ui::button(colors, "Color" + std::to_string(i), at);
        Image& swatch = button.object().add<Image>();
        swatch.rect = at;
        swatch.color = picker.Colors[std::size_t(i)];
        ui::onClick(button, picker, "SetColor", i);
    }
}

// The name over the stand and the three bars beside it, filled by TruckCard.
void buildTruckCard(SceneObject& garage, const MenuData& data) {
    auto& card = garage.add<TruckCard>();
    card.truckName = ui::text(garage, "TruckName", {820, 24, 280, 80}, "", 60).ref<Text>();
    SceneObject& stats = ui::panel(garage, "Stats", {1500, 140, 380, 290});
    const char* const names[] = {"Speed", "Power", "Fuel"};
    for (int i = 0; i < 3; ++i) {
        const float y = 160 + float(i) * 90;
        ui::text(stats, std::string(names[i]) + "Label", {1520, y, 150, 40}, data.text("stat" + std::string(names[i])), 30);
        ui::text(stats, std::string(names[i]) + "Value", {1690, y, 170, 40}, "", 30);
        // The bar's track, then its fill over it.
        ui::image(stats, std::string(names[i]) + "Track", {1520, y + 44, 340, 18}).color = {0.1f, 0.11f, 0.14f, 0.9f};
        Image& bar = ui::image(stats, std::string(names[i]) + "Bar", {1520, y + 44, 340, 18});
        bar.color = {0.98f, 0.7f, 0.15f, 1};
        card.bars.push_back(bar.ref<Image>());
        card.values.push_back(stats.child(std::string(names[i]) + "Value")->get<Text>()->ref<Text>());
    }
}

}  // namespace

VehicleSelect& buildGarage(MenuContext& menu) {
    const MenuData& data = menu.data;
    SceneObject& garage = ui::panel(menu.root, "Garage", {0, 0, 1920, 1080}, false);
    ui::text(garage, "Title", {60, 30, 750, 80}, data.text("garageTitle"), 56);
    ui::image(garage, "CoinIcon", {1500, 40, 60, 60}, "coin");
    Text& coins = ui::text(garage, "Coins", {1570, 40, 300, 60}, "0", 44);

    SceneObject& stand = garage.createChild("Stand");
    SceneObject& point = stand.createChild("Point");
    point.transform().setPosition(kStandAt);
    point.transform().setRotation(Quat::euler(0, kStandYaw, 0));
    auto& turntable = stand.add<Turntable>();
    turntable.heading = kStandYaw;
    turntable.point = point.ref();

    SceneObject& priceTag = ui::panel(garage, "PriceTag", {810, 820, 300, 70});
    Text& price = ui::text(priceTag, "Value", {810, 820, 300, 70}, "0", 44);
    // A padlock beside the price of a truck not yet bought (the garage switches "Lock").
    Image& lockImage = ui::image(garage, "Lock", {730, 815, 70, 80}, "lock");
    lockImage.color = {0, 0, 0, 0};
    SceneObject& lock = lockImage.object();
    ui::lockIcon(lock, {730, 815, 70, 80});
    Button& buy = ui::button(garage, "Buy", {810, 900, 300, 100}, data.text("buy"));
    Button& play = ui::button(garage, "Play", {1560, 900, 300, 100}, data.text("play"));
    Button& prev = ui::button(garage, "Prev", {260, 480, 120, 120}, "<");
    Button& next = ui::button(garage, "Next", {1540, 480, 120, 120}, ">");
    Button& back = ui::button(garage, "Back", {60, 900, 200, 100}, data.text("back"));
    Button& upgrade = ui::button(garage, "UpgradeButton", {1560, 780, 300, 100}, data.text("upgrade"));

    // The truck's card before the upgrade panel, which is drawn over it while open.
    buildTruckCard(garage, data);
    // The upgrade panel first: the garage's lock check reaches it through its registered instance.
    buildUpgradePanel(menu, garage, {stand, play.object(), priceTag, upgrade, coins});

    auto& select = garage.add<VehicleSelect>();
    const TruckCatalog& catalog = truckCatalog();
    for (int n = 0; n < int(catalog.trucks.size()); ++n) {
        select.vehicles.push_back(truckTemplate(n));
        select.Values.push_back(catalog.trucks[std::size_t(n)].price);
    }
    select.point = point.ref();
    select.Lock = lock.ref();
    select.Buy = buy.object().ref();
    select.TotalScore = coins.ref<Text>();
    select.VehicleValue = price.ref<Text>();

    ui::onClick(buy, select, "BuyVehicle");
    ui::onClick(play, select, "SelectVehicle");
    // Browsing closes the upgrade rows: they belong to the truck they were opened for.
    for (auto [button, op] : {std::pair{&prev, "PrevVehicle"}, std::pair{&next, "NextVehicle"}}) {
        ui::onClick(*button, select, op);
        ui::onClick(*button, menu.utility, "SetFalse", kUpgradesPath);
    }
    ui::onClick(back, menu.utility, "Destroyveh");
    ui::onClick(back, menu.utility, "SetFalse", kGaragePath);
    ui::onClick(back, menu.utility, "SetTrue", kLevelMapPath);

    buildColorButtons(garage);
    return select;
}

}  // namespace th::content::menu
