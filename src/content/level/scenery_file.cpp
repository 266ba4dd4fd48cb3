// The scenery file's reader.
#include "content/level/scenery_file.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/outside_input.h"
#include "kit/json_fields.h"
#include "level/level_loader.h"

namespace th::content::level {
namespace {

// A coordinate or heading the scene can place: finite, and small enough for float arithmetic.
bool placeable(const nlohmann::json& value) {
    // Comes first because get<double>() throws on a value that is not a number.
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    // Compared as a double, before the conversion to float: 1e300 is finite here but beyond a
    // float's range. The limit itself is accepted, on either side of zero.
    return std::isfinite(d) && std::abs(d) <= double(kit::JsonFields::kMaxCoordinate);
}

}  // namespace

std::optional<std::vector<SceneryVariant>> parseScenery(const std::string& text, std::string* error) {
    // Stands in for a null error pointer, so the failure paths below can write their message
    // without testing for one.
    std::string ignored;
    if (!error) error = &ignored;
    auto doc = kit::parseJson(text, error);
    if (!doc) return std::nullopt;
    const auto* list = doc->is_object() && doc->contains("variants") ? &(*doc)["variants"] : nullptr;
    if (!list || !list->is_array() || list->size() != std::size_t(LevelLoader::kVariants)) {
        *error = "scenery.variants: expected an array of " + std::to_string(LevelLoader::kVariants) + " variants";
        return std::nullopt;
    }
    std::vector<SceneryVariant> variants;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& v = (*list)[i];
        const std::string where = "scenery.variants[" + std::to_string(i) + "]";
        // Each contains() must precede its lookup: on a const json object, [] with a missing key
        // is undefined behaviour.
        if (!v.is_object() || !v.contains("name") || !v["name"].is_string() || !v.contains("props") || !v["props"].is_array()) {
            *error = where + ": expected {\"name\": text, \"props\": [[kind, x, z, yaw], ...]}";
            return std::nullopt;
        }
        SceneryVariant variant{v["name"].get<std::string>(), {}};
        for (const auto& p : v["props"]) {
            // The size test guards the four indexed reads after it. An empty kind is refused
            // because buildScenery's objectName capitalises its first letter: ["lamp", 10, 20, 90]
            // passes, ["", 10, 20, 90] does not.
            if (!p.is_array() || p.size() != 4 || !p[0].is_string() || !placeable(p[1]) || !placeable(p[2]) ||
                !placeable(p[3]) || p[0].get<std::string>().empty()) {
                // The value is quoted cut and escaped: a prop may be a megabyte of nested arrays.
                *error = where + ".props: expected [kind, x, z, yaw] with numbers within " +
                         std::to_string(int(kit::JsonFields::kMaxCoordinate)) + ", got " + outside::escapeForLog(p.dump());
                return std::nullopt;
            }
            variant.props.push_back({p[0].get<std::string>(), p[1].get<float>(), p[2].get<float>(), p[3].get<float>()});
        }
        variants.push_back(std::move(variant));
    }
    // Reached only when every prop has passed; one bad entry rejects the whole file, so callers
    // don't get a partial list.
    return variants;
}

}  // namespace th::content::level
