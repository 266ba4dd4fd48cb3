// The level map of the menu: one button, lock and best-time text per level, and the map's bar.
#include "ads/reward_ad_call.h"
#include "content/menu/map_art.h"
#include "content/menu/menu_parts.h"
#include "content/ui/lock_icon.h"
#include "content/ui/ui_builder.h"
#include "progress/level_select.h"
#include "progress/main_menu.h"
#include "progress/main_utility.h"
#include "progress/tobe_active.h"

namespace th::content::menu {

namespace {

constexpr float kButtonSize = 180;
constexpr float kButtonSpacing = 420;  // two levels per scroll step of about 900 units
// The content x the map's scroll range can bring to the screen's edges (see menu_looks.cpp).
constexpr float kArtLeft = -1000, kArtRight = 11700;
// A locked level: a slate tile over the button, its padlock, and its number in light text
// (about 10:1 against the tile, well over the 4.5:1 that small text needs).
constexpr Color kLockTile{0.17f, 0.19f, 0.26f, 1};
constexpr Color kLockNumber{0.88f, 0.9f, 0.95f, 1};

Rect levelRect(int n) {
    // A winding road of buttons, up and down by turns.
    return {200 + float(n - 1) * kButtonSpacing, n % 2 ? 620.0f : 380.0f, kButtonSize, kButtonSize};
}

// Coins, night switch, video offer, settings, quit and privacy.
void buildMapBar(MenuContext& menu, SceneObject& bar, LevelSelect& map) {
    const MenuData& data = menu.data;
    ui::text(bar, "Title", {60, 30, 800, 80}, data.text("levelMapTitle"), 56);
    ui::image(bar, "CoinIcon", {1500, 40, 60, 60}, "coin");
    map.TotalCoins = ui::text(bar, "Coins", {1570, 40, 300, 60}, "0", 44).ref<Text>();

    // The switch is drawn as a square of its height; the label sits just beside it.
    Toggle& night = ui::toggle(bar, "NightMode", {60, 950, 60, 60}, false);
    ui::text(night.object(), "Label", {130, 950, 120, 60}, data.text("nightMode"), 32);
    ui::onToggle(night, map, "SetNightMode");
    map.nightMode = night.ref<Toggle>();

    Button& reward = ui::button(bar, "Reward", {1500, 120, 380, 80}, data.text("watchVideo"));
    // The button carries the reward it asks for: a coin video over the whole network chain.
    auto& coins = reward.object().add<RewardAdCall>();
    coins.m_enum = RewardAdCall::Coins_reward;
    ui::onClick(reward, coins, "CallAd_reward");
    reward.object().setActive(false);
    map.Rewardbtn = reward.object().ref();

    ui::onClick(ui::button(bar, "Settings", {1540, 950, 160, 80}, data.text("settings")), menu.utility,
                "SetTrue", kSettingsPath);
    ui::onClick(ui::button(bar, "Quit", {1720, 950, 160, 80}, data.text("quit")), menu.menu, "Exit");
    ui::onClick(ui::button(bar, "Privacy", {1300, 950, 220, 80}, data.text("privacy")), menu.utility,
                "PrivacyLink");
}

}  // namespace

LevelSelect& buildLevelMap(MenuContext& menu) {
    SceneObject& content = ui::panel(menu.root, "LevelMap", {0, 0, 1920, 1080});
    auto& map = content.add<LevelSelect>();
    map.LevelSelectMenu = content.ref();
    map.ContentScroller = content.ref();
    std::vector<Rect> levels;
    for (int n = 1; n <= menu.data.levelCount; ++n) levels.push_back(levelRect(n));
    buildMapArt(content, levels, kArtLeft, kArtRight);
    for (int n = 1; n <= menu.data.levelCount; ++n) {
        const Rect at = levels[std::size_t(n - 1)];
        Button& button = ui::button(content, "Level" + std::to_string(n), at, std::to_string(n));
        if (SceneObject* label = button.object().child("Label")) label->get<Text>()->fontSize = 64;
        ui::onClick(button, map, "SelectLevel", n);
        Image& lock = ui::image(button.object(), "Lock", at, "lock");
        lock.color = kLockTile;
        ui::lockIcon(lock.object(), {at.x + 62, at.y + 14, 56, 64});
        ui::text(lock.object(), "Number", {at.x, at.y + 80, kButtonSize, 90}, std::to_string(n), 64).color = kLockNumber;
        map.Locks.push_back(button.object().child("Lock")->ref());
        map.bestTime.push_back(
            ui::text(button.object(), "Best", {at.x, at.y + kButtonSize, kButtonSize, 40}, "", 28)
                .ref<Text>());
    }

    SceneObject& bar = ui::panel(menu.root, "MapBar", {0, 0, 1920, 1080});
    buildMapBar(menu, bar, map);
    // The bar stays in place while the map scrolls, and leaves with it.
    content.add<TobeActive>().menuset = bar.ref();
    return map;
}

}  // namespace th::content::menu
