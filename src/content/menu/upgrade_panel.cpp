// The garage's upgrade panel: engine, speed and fuel rows with levels, prices and buy buttons,
// the coin labels and the video offer, as a sub-panel the upgrade button opens and closes.
#include "ads/reward_ad_call.h"
#include "content/menu/menu_parts.h"
#include "content/ui/ui_builder.h"
#include "progress/upgrade_system.h"

namespace th::content::menu {

namespace {

struct RowDef {
    const char* name;  // object name and text id; the text id + "Help" says what it does
    const char* buyOp;
    Ref<Text> UpgradeSystem::*levelText;
    Ref<Text> UpgradeSystem::*priceText;
};

constexpr RowDef kRows[] = {
    {"Engine", "EngineUpgrade", &UpgradeSystem::EngineTXT, &UpgradeSystem::enginePriceText},
    {"Speed", "SpeedUpgrade", &UpgradeSystem::SpeedTXT, &UpgradeSystem::speedPriceText},
    {"Fuel", "FuelUpgrade", &UpgradeSystem::FuelTXT, &UpgradeSystem::fuelPriceText},
};

}  // namespace

UpgradeSystem& buildUpgradePanel(MenuContext& menu, SceneObject& garage, const GarageWidgets& widgets) {
    const MenuData& data = menu.data;
    auto& upgrades = garage.add<UpgradeSystem>();
    upgrades.maxUpgradeLevel = data.maxUpgradeLevel;
    upgrades.enginePrice = data.enginePrice;
    upgrades.speedPrice = data.speedPrice;
    upgrades.fuelPrice = data.fuelPrice;
    upgrades.Spwanpoint_vehicle = widgets.stand.ref();
    upgrades.play_btn = widgets.playButton.ref();
    upgrades.vichlepricetag = widgets.priceTag.ref();
    upgrades.upgradebtn = widgets.upgradeButton.ref<Button>();
    // The garage's own coin label: purchases and coin rewards both refresh it.
    upgrades.ScoreTXT = widgets.coins.ref<Text>();

    // Wide enough to cover the truck's stats card beside it while it is open.
    SceneObject& panel = ui::panel(garage, "Upgrades", {1140, 130, 750, 640}, false);
    panel.get<Image>()->color = {0.07f, 0.09f, 0.13f, 1.0f};  // opaque: the garage's buttons stay hidden behind it
    ui::text(panel, "Title", {1180, 170, 400, 60}, data.text("upgradeTitle"), 40);
    upgrades.Score2TXT = ui::text(panel, "Coins", {1600, 170, 240, 60}, "0", 36).ref<Text>();
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const RowDef& model = kRows[i];
        const float y = 245 + float(i) * 135;
        // Name, what it does, then level and price side by side; the buy button on the right.
        SceneObject& row = ui::panel(panel, model.name, {1180, y, 660, 120});
        ui::text(row, "Name", {1180, y, 440, 40}, data.text(model.name), 34);
        ui::text(row, "Help", {1180, y + 40, 440, 34}, data.text(std::string(model.name) + "Help"), 24);
        upgrades.*(model.levelText) = ui::text(row, "Level", {1180, y + 76, 210, 40}, "", 28).ref<Text>();
        upgrades.*(model.priceText) = ui::text(row, "Price", {1410, y + 76, 210, 40}, "", 28).ref<Text>();
        Button& buy = ui::button(row, "Buy", {1640, y + 25, 200, 70}, "+");
        ui::onClick(buy, upgrades, model.buyOp);
        // Refreshes the panel's second coin label, which the purchase itself leaves alone.
        ui::onClick(buy, upgrades, "LoadUpgrade");
    }
    Button& reward = ui::button(panel, "Reward", {1180, 660, 420, 80}, data.text("watchVideo"));
    auto& coins = reward.object().add<RewardAdCall>();
    coins.m_enum = RewardAdCall::Coins_reward;
    ui::onClick(reward, coins, "CallAd_reward");
    reward.object().setActive(false);
    upgrades.Rewardbtn = reward.object().ref();
    ui::onClick(ui::button(panel, "Close", {1620, 660, 220, 80}, data.text("close")), upgrades,
                "ToggleUpgradeMenu", kUpgradesPath);

    // Opening the rows shows the levels of the truck now on the stand.
    ui::onClick(widgets.upgradeButton, upgrades, "ToggleUpgradeMenu", kUpgradesPath);
    ui::onClick(widgets.upgradeButton, upgrades, "LoadUpgrade");
    return upgrades;
}

}  // namespace th::content::menu
