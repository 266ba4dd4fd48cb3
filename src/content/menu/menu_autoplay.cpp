// Playing the menu through its buttons, as a player would, and reading the map afterwards.
#include "content/menu/menu_autoplay.h"

#include <algorithm>
#include <charconv>

#include "content/game_start.h"
#include "content/menu/menu_parts.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "progress/keys.h"
#include "progress/vehicle_select.h"

namespace th::content {

namespace {

using menu::kGaragePath;
using menu::kLevelMapPath;
using menu::kUpgradesPath;

// Button presses and widget reads by path; the first failure is kept as the reason.
class MenuHand {
   public:
    MenuHand(Runtime& runtime, std::string* error) : rt_(runtime), error_(error) {}

    // The result is false every time, so a caller can return it directly. Later failures leave the
    // first reason in place, and error may be null.
    bool fail(const std::string& why) {
        if (error_ && ok_) *error_ = why;
        ok_ = false;
        return false;
    }
    bool ok() const { return ok_; }
    // After a failure nothing more is pressed, so a run of presses needs no checks in between: one
    // ok() at the end covers them all.
    bool press(const std::string& path) {
        if (!ok_) return false;
        SceneObject* object = rt_.findPath(path);
        Button* button = object ? object->get<Button>() : nullptr;
        if (!button || !button->press()) return fail("menu: cannot press " + path);
        return true;
    }
    bool exists(const std::string& path) const { return rt_.findPath(path) != nullptr; }
    bool active(const std::string& path) const {
        const SceneObject* object = rt_.findPath(path);
        return object && object->activeInHierarchy();
    }
    // Unlike press, this still reads after a failure. A missing label and an empty one both give
    // "", but only the missing one counts as a failure.
    std::string text(const std::string& path) {
        SceneObject* object = rt_.findPath(path);
        const Text* label = object ? object->get<Text>() : nullptr;
        if (!label) fail("menu: no text at " + path);
        return label ? label->text : std::string();
    }
    // The leading whole number of a text ("150 $" gives 150); nothing for "Completed".
    static std::optional<int> number(const std::string& text) {
        int value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end == text.data()) return std::nullopt;
        return value;
    }
    // Children named prefix0, prefix1, ... (or prefix1, prefix2, ... from 1) under path.
    int count(const std::string& path, int from) const {
        // Counting stops at the first gap: Level1 to Level25 leave n at 26 and give 25, while a
        // missing Level3 would give 2.
        int n = from;
        while (exists(path + std::to_string(n))) ++n;
        return n - from;
    }
    int coins() const { return rt_.prefs().getInt(keys::Coins.name); }

   private:
    Runtime& rt_;
    std::string* error_;
    bool ok_ = true;
};

// On the menu, past its first frame (see game_start.h).
bool onMenu(Runtime& rt, MenuHand& hand) {
    std::string why;
    return content::reachMenu(rt, &why) || hand.fail(why);
}

// Browses the whole garage from the first truck and stops on the best truck that is owned or
// that the coins buy; returns its number.
int browseToBestTruck(MenuHand& hand, VehicleSelect& garage) {
    // Rewinding to truck 0 keeps n below in step with the truck on show.
    while (garage.ID > 0 && hand.press(kGaragePath + "/Prev")) {
    }
    const int trucks = int(garage.vehicles.size());
    int best = 0;
    for (int n = 0; n < trucks && hand.ok(); ++n) {
        const bool owned = !hand.active(kGaragePath + "/Lock");
        const auto price = MenuHand::number(hand.text(kGaragePath + "/PriceTag/Value"));
        // Later trucks replace earlier ones, so the best is the highest number within reach, not
        // the dearest. With 1500 coins, truck 0 owned and locked trucks 1, 2 and 3 priced 1000,
        // 2000 and 1400, best goes 0, 1, 1, 3.
        if (owned || (price && *price <= hand.coins())) best = n;
        if (n + 1 < trucks) hand.press(kGaragePath + "/Next");
    }
    while (hand.ok() && garage.ID > best) hand.press(kGaragePath + "/Prev");
    return best;
}

// Buys the cheapest upgrade level the coins reach, if any; returns its row's name.
std::string buyCheapestUpgrade(MenuHand& hand) {
    if (!hand.press(kGaragePath + "/UpgradeButton")) return "none";
    const char* rows[] = {"Engine", "Speed", "Fuel"};
    const char* names[] = {"engine", "speed", "fuel"};
    int pick = -1, cheapest = 0;
    for (int i = 0; i < 3; ++i) {
        const auto price = MenuHand::number(hand.text(kUpgradesPath + "/" + rows[i] + "/Price"));
        // A row without a number for its price is skipped. The pick < 0 test lets the first
        // affordable row in, since no price above 0 is below the initial cheapest. Prices 100, 80
        // and 60 with 90 coins pick Speed, then Fuel; on a tie the earlier row stays.
        if (price && *price <= hand.coins() && (pick < 0 || *price < cheapest)) {
            pick = i;
            cheapest = *price;
        }
    }
    if (pick >= 0) hand.press(kUpgradesPath + "/" + rows[pick] + "/Buy");
    hand.press(kUpgradesPath + "/Close");
    return pick >= 0 ? names[pick] : "none";
}

}  // namespace

std::optional<MenuVisit> playMenu(Runtime& rt, std::string* error) {
    MenuHand hand(rt, error);
    if (!onMenu(rt, hand)) return std::nullopt;
    MenuVisit visit;
    const int levels = hand.count(kLevelMapPath + "/Level", 1);
    if (levels == 0) {
        hand.fail("menu: no level buttons");
        return std::nullopt;
    }
    // The clamp needs an upper bound of at least 1, which the check for zero buttons ensures. With
    // 25 buttons, a stored 0 plays level 1 and a stored 30 plays level 25.
    visit.level = std::clamp(rt.prefs().getInt(keys::Levelsunlocked.name), 1, levels);
    hand.press(kLevelMapPath + "/Level" + std::to_string(visit.level));
    VehicleSelect* garage = VehicleSelect::instance.get();
    if (hand.ok() && (!garage || !hand.active(kGaragePath))) hand.fail("menu: the garage did not open");
    // This return must come before *garage is used: a null garage has been turned into a failure
    // by now.
    if (!hand.ok()) return std::nullopt;

    visit.truck = browseToBestTruck(hand, *garage);
    // A lock still showing here means the chosen truck is not owned yet. The purchase is judged by
    // the lock going away, not by the press alone.
    if (hand.active(kGaragePath + "/Lock")) {
        visit.bought = hand.press(kGaragePath + "/Buy") && !hand.active(kGaragePath + "/Lock");
        if (!visit.bought) hand.fail("menu: truck " + std::to_string(visit.truck) + " could not be bought");
    }
    const int colors = hand.count(kGaragePath + "/Colors/Color", 0);
    if (colors > 0) {
        // The colour follows the level, wrapping within the swatches: with 8 of them, level 7
        // paints 7, level 8 paints 0 and level 9 paints 1.
        visit.color = visit.level % colors;
        hand.press(kGaragePath + "/Colors/Color" + std::to_string(visit.color));
    }
    visit.upgrade = buyCheapestUpgrade(hand);
    // Read after the truck and the upgrade are paid for, and before play is pressed.
    visit.coins = hand.coins();
    hand.press(kGaragePath + "/Play");
    if (!hand.ok()) return std::nullopt;
    return visit;
}

std::optional<MapReport> readMap(Runtime& rt, int level, std::string* error) {
    MenuHand hand(rt, error);
    if (!onMenu(rt, hand)) return std::nullopt;
    MapReport report;
    const std::string button = kLevelMapPath + "/Level" + std::to_string(level);
    report.best = hand.text(button + "/Best");
    report.coins = MenuHand::number(hand.text(menu::kMapBarPath + "/Coins")).value_or(0);
    report.unlocked = rt.prefs().getInt(keys::Levelsunlocked.name);
    const std::string next = kLevelMapPath + "/Level" + std::to_string(level + 1) + "/Lock";
    // A lock that does not exist also reads as inactive, so it must be ruled out first or it would
    // pass for open. After level 25 of 25 there is no Level26 to look at, and the stored count
    // decides: 26 is open, 25 is locked.
    report.nextOpen = hand.exists(next) ? !hand.active(next) : report.unlocked > level;
    if (!hand.ok()) return std::nullopt;
    return report;
}

std::string visitLine(const MenuVisit& v) {
    return "menu: level=" + std::to_string(v.level) + " truck=" + std::to_string(v.truck) +
           " bought=" + (v.bought ? "yes" : "no") + " color=" + std::to_string(v.color) +
           " upgrade=" + v.upgrade + " coins=" + std::to_string(v.coins);
}

std::string mapLine(const MapReport& r) {
    return "map: coins=" + std::to_string(r.coins) + " unlocked=" + std::to_string(r.unlocked) +
           " next=" + (r.nextOpen ? "open" : "locked") + " best=" + (r.best.empty() ? "none" : r.best);
}

}  // namespace th::content
