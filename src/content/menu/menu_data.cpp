// Reading assets/menu.json.
#include "content/menu/menu_data.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "kit/assets.h"
#include "kit/json_fields.h"

namespace th::content {

using kit::JsonFields;

namespace {

// Whole coin prices above 0, at least `count` of them (one per level below the maximum).
bool readPrices(JsonFields& f, const nlohmann::json& table, const char* key, std::size_t count,
                std::vector<int>& out) {
    // An absent key is no error and leaves the table in out as it was. Extra prices beyond count
    // are accepted, but they are validated like the rest.
    const std::string where = "menu.upgradePrices." + std::string(key);
    const auto it = table.find(key);
    if (it == table.end()) return true;
    if (!it->is_array() || it->size() < count) {
        f.fail(where, "expected an array of at least " + std::to_string(count) + " prices (one per level)");
        return false;
    }
    std::vector<int> prices;
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& e = (*it)[i];
        // The type test comes first because get would throw on a string. Comparing as long long
        // rejects 3000000000 before the cast to int could change it; 150.0 is refused too, being a
        // floating-point number in JSON.
        if (!e.is_number_integer() || e.get<long long>() < 1 ||
            e.get<long long>() > std::numeric_limits<int>::max()) {
            f.fail(where + "[" + std::to_string(i) + "]",
                   "expected a whole number of coins above 0, got " + e.dump());
            return false;
        }
        prices.push_back(int(e.get<long long>()));
    }
    // The table is replaced only once every entry has passed, so a bad one leaves out untouched.
    out = std::move(prices);
    return true;
}

// A null pointer stands for an absent member and is accepted. Texts are stored as they are read,
// so a failure can leave some behind; parseMenuData then drops the whole data.
bool readTexts(JsonFields& f, const nlohmann::json* texts, MenuData& data) {
    if (!texts) return true;
    if (!texts->is_object()) {
        f.fail("menu.texts", "expected an object of texts by id");
        return false;
    }
    for (const auto& [id, value] : texts->items()) {
        if (!value.is_string()) {
            f.fail("menu.texts." + id, "expected a string");
            return false;
        }
        data.texts[id] = value.get<std::string>();
    }
    return true;
}

}  // namespace

// For an unknown id the reference returned is the argument itself. When that is a temporary, as in
// text("loading"), it lasts only to the end of the full expression, so a caller that keeps the
// text must copy it.
const std::string& MenuData::text(const std::string& id) const {
    const auto it = texts.find(id);
    return it == texts.end() ? id : it->second;
}

std::optional<MenuData> parseMenuData(const std::string& jsonText, std::string* error) {
    auto doc = kit::parseJson(jsonText, error);
    if (!doc) return std::nullopt;
    MenuData data;
    JsonFields f(*doc, "menu", error);
    data.startingScore = f.integer("startingScore", data.startingScore, 0, std::numeric_limits<int>::max());
    data.developerKeys = f.boolean("developerKeys", data.developerKeys);
    data.levelCount = f.integer("levelCount", data.levelCount, 1, 100);
    // The price label shows "Completed" from level 10 on, and the trucks' tables end there.
    data.maxUpgradeLevel = f.integer("maxUpgradeLevel", data.maxUpgradeLevel, 1, 10);
    data.viewDistanceMin = f.number("viewDistanceMin", data.viewDistanceMin, 1, 100000);
    data.viewDistanceMax = f.number("viewDistanceMax", data.viewDistanceMax, 1, 100000);
    // One check covers the fields above, and it has to precede the use of maxUpgradeLevel as the
    // required table size.
    if (!f.ok()) return std::nullopt;
    // The two limits were range-checked separately; equal ones are refused as well, as they would
    // leave the slider no range.
    if (data.viewDistanceMin >= data.viewDistanceMax) {
        f.fail("menu.viewDistanceMin", "must be below viewDistanceMax");
        return std::nullopt;
    }
    // Prices are indexed by the current level, so a maximum of 10 needs ten of them, at 0 to 9:
    // the last one pays for the step from 9 to 10.
    const std::size_t count = std::size_t(data.maxUpgradeLevel);
    if (const nlohmann::json* prices = f.member("upgradePrices")) {
        if (!prices->is_object()) {
            f.fail("menu.upgradePrices", "expected an object with engine, speed and fuel");
            return std::nullopt;
        }
        if (!readPrices(f, *prices, "engine", count, data.enginePrice) ||
            !readPrices(f, *prices, "speed", count, data.speedPrice) ||
            !readPrices(f, *prices, "fuel", count, data.fuelPrice))
            return std::nullopt;
    }
    // Built-in tables too must cover a maximum raised by the file alone.
    for (const auto* table : {&data.enginePrice, &data.speedPrice, &data.fuelPrice})
        if (table->size() < count) {
            f.fail("menu.upgradePrices", "needs " + std::to_string(count) + " prices per upgrade");
            return std::nullopt;
        }
    if (const nlohmann::json* names = f.member("qualityNames")) {
        if (!names->is_array() || names->empty()) {
            f.fail("menu.qualityNames", "expected a non-empty array of names");
            return std::nullopt;
        }
        // The file's names replace the built-in ones instead of following them, and their order
        // matters because the position is the quality index.
        data.qualityNames.clear();
        for (const auto& name : *names) {
            if (!name.is_string()) {
                f.fail("menu.qualityNames", "expected strings");
                return std::nullopt;
            }
            data.qualityNames.push_back(name.get<std::string>());
        }
    }
    if (!readTexts(f, f.member("texts"), data)) return std::nullopt;
    return data;
}

std::optional<MenuData> loadMenuData(const std::string& path, std::string* error) {
    auto text = kit::readTextFile(path, error);
    if (!text) return std::nullopt;
    // The parser's reason is collected apart from error so that the path can be put in front of
    // it. A read failure has already gone straight to error.
    std::string reason;
    auto data = parseMenuData(*text, &reason);
    if (!data && error) *error = path + ": " + reason;
    return data;
}

MenuData menuData() {
    std::string error;
    if (auto data = loadMenuData(kit::assetPath("menu.json"), &error)) return std::move(*data);
    Log::error("menu data: " + error + "; using the built-in values");
    // One bad value discards the whole file, its valid values included. The built-in data has no
    // texts, so the menu then shows the ids.
    return MenuData{};
}

}  // namespace th::content
