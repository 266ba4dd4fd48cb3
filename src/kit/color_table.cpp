// The paint colour table read from colors.json.
#include "kit/color_table.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "kit/assets.h"
#include "kit/json_fields.h"

namespace th {

using namespace kit;

// All or nothing: one bad entry discards the colours read so far, and error says which entry it
// was.
std::optional<std::vector<Color>> parseColorTable(const std::string& jsonText, std::string* error) {
    auto doc = parseJson(jsonText, error);
    if (!doc) return std::nullopt;
    JsonFields f(*doc, "colors", error);
    const auto* list = f.member("colors");
    if (!f.ok()) return std::nullopt;
    // The null test comes first because the later ones dereference list. A table that is longer
    // than expected is refused just like a short one.
    if (!list || !list->is_array() || list->size() != std::size_t(kTruckColorCount)) {
        f.fail("colors.colors", "expected an array of " + std::to_string(kTruckColorCount) + " colours");
        return std::nullopt;
    }
    std::vector<Color> table;
    for (std::size_t i = 0; i < list->size(); ++i) {
        JsonFields entry((*list)[i], "colors.colors[" + std::to_string(i) + "]", error);
        const auto rgb = entry.numbers("rgb", 0, 1, true);
        if (!entry.ok()) return std::nullopt;
        // Guards the three reads below, so an empty or two-component list ends here.
        if (rgb.size() != 3) {
            entry.fail(entry.at("rgb"), "expected three components");
            return std::nullopt;
        }
        // Alpha is fixed at 1, not read from the entry: 0.2, 0.4, 0.6 becomes Color{0.2, 0.4, 0.6,
        // 1}.
        table.push_back(Color{rgb[0], rgb[1], rgb[2], 1});
    }
    return table;
}

// The parser's message goes to a local string first, so the path can be put in front of it and a
// null error pointer is never written through. A failed read returns with whatever readTextFile
// reported.
std::optional<std::vector<Color>> loadColorTable(const std::string& path, std::string* error) {
    auto text = readTextFile(path, error);
    if (!text) return std::nullopt;
    std::string reason;
    auto table = parseColorTable(*text, &reason);
    if (!table && error) *error = path + ": " + reason;
    return table;
}

const std::vector<Color>& truckColors() {
    // One table per assets folder, kept for the process, so earlier references stay valid.
    static std::map<std::string, std::unique_ptr<std::vector<Color>>> loaded;
    const std::string path = assetPath("colors.json");
    // A path seen for the first time gets a null slot here, which the code below fills on both
    // branches. The built-in table is therefore kept too: a failed load is logged once per path
    // and the file is not tried again in this process.
    auto& slot = loaded[path];
    if (slot) return *slot;
    std::string error;
    if (auto table = loadColorTable(path, &error)) {
        slot = std::make_unique<std::vector<Color>>(std::move(*table));
    } else {
        Log::error("truck colours: " + error + "; using the built-in table");
        slot = std::make_unique<std::vector<Color>>(std::vector<Color>{
            {0.85f, 0.10f, 0.08f, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.08f, 0.08f, 0.09f, 1},
            {0.10f, 0.30f, 0.75f, 1}, {0.95f, 0.70f, 0.05f, 1}, {0.15f, 0.45f, 0.15f, 1},
            {0.95f, 0.45f, 0.05f, 1}, {0.55f, 0.55f, 0.58f, 1}});
    }
    return *slot;
}

}  // namespace th
