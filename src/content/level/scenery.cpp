// The five scenery variants of the level scene, read from assets/scenery.json: trees, rocks,
// buildings and lamps standing on the terrain away from the roads. They are decoration only
// (no colliders), so a variant never changes how a level drives.
#include <cctype>

#include "content/level/level_scene_parts.h"
#include "content/level/scenery_file.h"
#include "engine/log.h"
#include "engine/media.h"
#include "kit/assets.h"
#include "kit/json_fields.h"
#include "kit/terrain.h"
#include "level/level_loader.h"

namespace th::content::level {
namespace {

using Variant = SceneryVariant;
using Prop = SceneryProp;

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

const std::vector<SceneryVariant>& sceneryVariants() {
    // The game reads it ahead on a thread of its own (content/asset_warm_up.h): made once.
    static const std::vector<Variant> variants = loadScenery();
    return variants;
}

void buildScenery(SceneObject& root, bool night) {
    const std::vector<Variant>& variants = sceneryVariants();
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
