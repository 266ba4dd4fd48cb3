// The level scene's looks: ground and water, the scenery props, the sun's and the lamps' light
// kinds, the panels and the trucks; the pick-ups have their own file.
#include <cctype>

#include "content/look/ground_look.h"
#include "content/look/looks.h"
#include "engine/media.h"
#include "kit/terrain.h"
#include "level/vehicle_spawner.h"

namespace th::content::look {
namespace {

constexpr Color kWater{0.12f, 0.32f, 0.45f, 0.85f};
constexpr Color kBark{0.35f, 0.24f, 0.15f, 1};
constexpr Color kPineGreen{0.1f, 0.33f, 0.16f, 1};
constexpr Color kLeaf{0.35f, 0.6f, 0.22f, 1};
constexpr Color kRock{0.48f, 0.47f, 0.45f, 1};
constexpr Color kBarnRed{0.6f, 0.15f, 0.1f, 1};
constexpr Color kWood{0.55f, 0.4f, 0.25f, 1};
constexpr Color kSteel{0.3f, 0.3f, 0.32f, 1};
constexpr Color kBulb{1.0f, 0.85f, 0.6f, 1};

std::string kindOf(const std::string& name) {
    std::string kind;
    for (char c : name) {
        if (std::isdigit(static_cast<unsigned char>(c))) break;
        kind += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return kind;
}

void prop(SceneObject& object, MeshShape shape, Vec3 size, Color color, Vec3 at) {
    mesh(object, shape, size, color, at).detail = true;
}

void dressProp(SceneObject& object) {
    const std::string kind = kindOf(object.name());
    if (kind == "pine") {
        prop(object, MeshShape::Cylinder, {0.5f, 3, 0.5f}, kBark, {0, 1.5f, 0});
        prop(object, MeshShape::Cone, {3.6f, 7, 3.6f}, kPineGreen, {0, 5.5f, 0});
    } else if (kind == "birch") {
        prop(object, MeshShape::Cylinder, {0.35f, 5, 0.35f}, {0.9f, 0.9f, 0.85f, 1}, {0, 2.5f, 0});
        prop(object, MeshShape::Sphere, {3.2f, 4.2f, 3.2f}, kLeaf, {0, 6, 0});
    } else if (kind == "bush") {
        prop(object, MeshShape::Sphere, {2.2f, 1.5f, 2.2f}, {0.2f, 0.45f, 0.18f, 1}, {0, 0.6f, 0});
    } else if (kind == "rock") {
        prop(object, MeshShape::Sphere, {2.8f, 1.6f, 2.2f}, kRock, {0, 0.4f, 0});
    } else if (kind == "barn") {
        prop(object, MeshShape::Box, {8, 5, 11}, kBarnRed, {0, 2.5f, 0});
        prop(object, MeshShape::Box, {9, 0.8f, 12}, {0.25f, 0.22f, 0.2f, 1}, {0, 5.4f, 0});
    } else if (kind == "fence") {
        prop(object, MeshShape::Box, {6, 0.15f, 0.12f}, kWood, {0, 1.0f, 0});
        prop(object, MeshShape::Box, {6, 0.15f, 0.12f}, kWood, {0, 0.5f, 0});
        for (float x : {-2.9f, 0.0f, 2.9f}) prop(object, MeshShape::Box, {0.15f, 1.3f, 0.15f}, kWood, {x, 0.65f, 0});
    } else if (kind == "lamp") {
        prop(object, MeshShape::Cylinder, {0.18f, 5, 0.18f}, kSteel, {0, 2.5f, 0});
        if (SceneObject* bulb = object.child("Bulb")) {
            auto& glow = mesh(*bulb, MeshShape::Sphere, {0.55f, 0.4f, 0.55f}, kBulb);
            glow.emission = 1.5f;
            glow.castsShadow = false;
            if (auto* light = bulb->get<Light>()) {
                light->kind = Light::Kind::Point;
                light->range = 18;
            }
        }
    }
}

}  // namespace

void dressLevelScene(const LevelScene& scene) {
    static const auto ground = groundData(*sharedTerrain());
    const Terrain& terrain = *sharedTerrain();
    auto& field = scene.runtime.createObject("Ground").add<MeshRenderer>();
    field.shape = MeshShape::Heightfield;
    field.heightfield = ground;
    field.castsShadow = false;  // the hills are gentle; only what stands on them casts shadows
    SceneObject& water = scene.runtime.createObject("Water");
    water.transform().setPosition({0, terrain.waterLevel(), 0});
    // The sea reaches well past the cliffs at the grid's edge; the lakes are the same sheet.
    const float extent = terrain.halfExtent() * 6;
    mesh(water, MeshShape::Water, {extent, 1, extent}, kWater).castsShadow = false;

    // The wind and the birds or crickets are the level's ambient sound (Display/AmbientSound),
    // which the player's setting switches.

    dressPickups(scene.levels);
    if (SceneObject* scenery = scene.runtime.findPath("Scenery"))
        for (const auto& variant : scenery->children())
            for (const auto& object : variant->children()) dressProp(*object);
    if (SceneObject* sun = scene.runtime.findPath("Sun"))
        if (auto* light = sun->get<Light>()) light->kind = Light::Kind::Directional;
    dressInterface(scene.canvas);
    dressTrucks(scene.spawner.vehicles);
}

}  // namespace th::content::look
