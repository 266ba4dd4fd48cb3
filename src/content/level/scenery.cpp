// The five scenery variants of the level scene, read from assets/scenery.json: trees, rocks,
// buildings and lamps standing on the terrain away from the roads. They are decoration only
// (no colliders), so a variant never changes how a level drives.
#include <cctype>
#include <nlohmann/json.hpp>

#include "content/level/level_scene_parts.h"
#include "engine/log.h"
#include "engine/media.h"
#include "kit/assets.h"
#include "kit/json_fields.h"
#include "kit/terrain.h"
#include "level/level_loader.h"

namespace th::content::level {
namespace {

struct Prop {
    std::string kind;
    float x = 0, z = 0, yaw = 0;
};
struct Variant {
    std::string name;
    std::vector<Prop> props;
};

std::optional<std::vector<Variant>> parseScenery(const std::string& text, std::string* error) {
    auto doc = kit::parseJson(text, error);
    if (!doc) return std::nullopt;
    const auto* list = doc->is_object() && doc->contains("variants") ? &(*doc)["variants"] : nullptr;
    if (!list || !list->is_array() || list->size() != std::size_t(LevelLoader::kVariants)) {
        *error = "scenery.variants: expected an array of " + std::to_string(LevelLoader::kVariants) + " variants";
        return std::nullopt;
    }
    std::vector<Variant> variants;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& v = (*list)[i];
        const std::string where = "scenery.variants[" + std::to_string(i) + "]";
        if (!v.is_object() || !v.contains("name") || !v["name"].is_string() || !v.contains("props") || !v["props"].is_array()) {
            *error = where + ": expected {\"name\": text, \"props\": [[kind, x, z, yaw], ...]}";
            return std::nullopt;
        }
        Variant variant{v["name"].get<std::string>(), {}};
        for (const auto& p : v["props"]) {
            if (!p.is_array() || p.size() != 4 || !p[0].is_string() || !p[1].is_number() || !p[2].is_number() ||
                !p[3].is_number() || p[0].get<std::string>().empty()) {
                *error = where + ".props: expected [kind, x, z, yaw], got " + p.dump();
                return std::nullopt;
            }
            variant.props.push_back({p[0].get<std::string>(), p[1].get<float>(), p[2].get<float>(), p[3].get<float>()});
        }
        variants.push_back(std::move(variant));
    }
    return variants;
}

std::vector<Variant> loadScenery() {
    const std::string path = kit::assetPath("scenery.json");
    std::string error;
    auto text = kit::readTextFile(path, &error);
    if (auto variants = text ? parseScenery(*text, &error) : std::nullopt) return *variants;
    Log::error("scenery " + path + ": " + error + "; the scenery variants are empty");
    std::vector<Variant> empty;
    for (int i = 1; i <= LevelLoader::kVariants; ++i) empty.push_back({"Variant" + std::to_string(i), {}});
    return empty;
}

std::string objectName(const std::string& kind, std::size_t number) {
    std::string name = kind;
    name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    return name + std::to_string(number);
}

}  // namespace

void buildScenery(SceneObject& root, bool night) {
    static const std::vector<Variant> variants = loadScenery();
    auto& loader = root.add<LevelLoader>();
    const Terrain& terrain = *sharedTerrain();
    for (const Variant& variant : variants) {
        SceneObject& group = root.createChild(variant.name);
        group.setActive(false);
        for (std::size_t i = 0; i < variant.props.size(); ++i) {
            const Prop& p = variant.props[i];
            SceneObject& prop = group.createChild(objectName(p.kind, i + 1));
            prop.transform().setPositionAndRotation({p.x, terrain.height(p.x, p.z), p.z}, Quat::euler(0, p.yaw, 0));
            if (p.kind == "lamp") {
                // Street lamps light up at night.
                SceneObject& bulb = prop.createChild("Bulb");
                bulb.transform().setLocalPosition({0, 5, 0});
                auto& light = bulb.add<Light>();
                light.enabled = night;
                light.intensity = 0.6f;
                light.color = {1.0f, 0.85f, 0.6f, 1};
            }
        }
        loader.Levels.push_back(group.ref());
    }
}

}  // namespace th::content::level
