// The level scene's looks: ground and water, coins, refuel pads, save-point gates, the finish
// gate, the scenery props, the sun's and the lamps' light kinds, the panels and the trucks.
#include <cctype>

#include "content/look/ground_look.h"
#include "content/look/looks.h"
#include "engine/collider.h"
#include "engine/media.h"
#include "kit/terrain.h"
#include "level/vehicle_spawner.h"

namespace th::content::look {
namespace {

constexpr Color kWater{0.12f, 0.32f, 0.45f, 0.85f};
constexpr Color kGold{1.0f, 0.78f, 0.15f, 1};
constexpr Color kPad{0.95f, 0.45f, 0.1f, 1};
constexpr Color kPump{0.85f, 0.1f, 0.1f, 1};
constexpr Color kGatePost{0.9f, 0.9f, 0.92f, 1};
constexpr Color kSaveBar{0.15f, 0.45f, 0.95f, 1};
constexpr Color kBark{0.35f, 0.24f, 0.15f, 1};
constexpr Color kPineGreen{0.1f, 0.33f, 0.16f, 1};
constexpr Color kLeaf{0.35f, 0.6f, 0.22f, 1};
constexpr Color kRock{0.48f, 0.47f, 0.45f, 1};
constexpr Color kBarnRed{0.6f, 0.15f, 0.1f, 1};
constexpr Color kWood{0.55f, 0.4f, 0.25f, 1};
constexpr Color kSteel{0.3f, 0.3f, 0.32f, 1};
constexpr Color kBulb{1.0f, 0.85f, 0.6f, 1};

// Height of the ground under an object, in the object's own space.
float groundBelow(SceneObject& object) {
    const Vec3 p = object.transform().position();
    return terrainHeight(p.x, p.z) - p.y;
}

Vec3 halfExtentsOf(SceneObject& object, Vec3 fallback) {
    if (auto* collider = object.get<Collider>(); collider && collider->shape == Collider::Shape::Box)
        return collider->halfExtents;
    return fallback;
}

void dressCoin(SceneObject& coin) {
    auto& disc = mesh(coin, MeshShape::Cylinder, {1.2f, 0.18f, 1.2f}, kGold);
    disc.rotation = Quat::euler(90, 0, 0);  // standing on its rim
    disc.spinDegreesPerSecond = 120;
    disc.emission = 0.12f;
}

void dressPad(SceneObject& pad) {
    const Vec3 h = halfExtentsOf(pad, {2, 1, 2});
    const float ground = groundBelow(pad);
    mesh(pad, MeshShape::Box, {h.x * 2, 0.12f, h.z * 2}, kPad, {0, ground + 0.06f, 0}).castsShadow = false;
    mesh(pad, MeshShape::Box, {0.8f, 1.8f, 0.6f}, kPump, {h.x + 0.6f, ground + 0.9f, 0});
}

// Two posts and a bar across the road, as wide as the trigger.
void dressGate(SceneObject& gate, Color bar, bool finish) {
    const Vec3 h = halfExtentsOf(gate, {5, 2, 1});
    const float ground = groundBelow(gate);
    const float height = finish ? 5.5f : 4.5f;
    for (float side : {-1.0f, 1.0f})
        mesh(gate, MeshShape::Box, {0.4f, height, 0.4f}, kGatePost, {side * (h.x + 0.3f), ground + height * 0.5f, 0});
    if (!finish) {
        mesh(gate, MeshShape::Box, {h.x * 2 + 1, 0.5f, 0.3f}, bar, {0, ground + height, 0});
        return;
    }
    // A chequered banner: alternating black and white squares in two rows.
    const int squares = 12;
    const float width = h.x * 2 + 1, side = width / float(squares);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < squares; ++i) {
            const bool white = (i + row) % 2 == 0;
            mesh(gate, MeshShape::Box, {side, side, 0.2f}, white ? Color{0.95f, 0.95f, 0.95f, 1} : Color{0.05f, 0.05f, 0.05f, 1},
                 {-width * 0.5f + side * (float(i) + 0.5f), ground + height - side * (float(row) + 0.5f), 0});
        }
}

void dressLevelObjects(SceneObject& levels) {
    for (const auto& level : levels.children()) {
        if (SceneObject* coins = level->child("Coins"))
            for (const auto& coin : coins->children()) dressCoin(*coin);
        if (SceneObject* pads = level->child("Refuels"))
            for (const auto& pad : pads->children()) dressPad(*pad);
        if (SceneObject* saves = level->child("SavePoints"))
            for (const auto& save : saves->children()) dressGate(*save, kSaveBar, false);
        if (SceneObject* finish = level->child("Finish")) dressGate(*finish, {}, true);
    }
}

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

    dressLevelObjects(scene.levels);
    if (SceneObject* scenery = scene.runtime.findPath("Scenery"))
        for (const auto& variant : scenery->children())
            for (const auto& object : variant->children()) dressProp(*object);
    if (SceneObject* sun = scene.runtime.findPath("Sun"))
        if (auto* light = sun->get<Light>()) light->kind = Light::Kind::Directional;
    dressInterface(scene.canvas);
    dressTrucks(scene.spawner.vehicles);
}

}  // namespace th::content::look
