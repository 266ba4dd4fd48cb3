// The level scene's looks: ground and water, the scenery props, the sun's and the lamps' light
// kinds, the panels and the trucks; the pick-ups have their own file.
#include <cctype>

#include "content/look/ground_look.h"
#include "content/look/pickup_sparkle.h"
#include "content/look/looks.h"
#include "engine/media.h"
#include "kit/terrain.h"
#include "kit/truck_catalog.h"
#include "level/vehicle_spawner.h"

namespace th::content::look {
namespace {

constexpr Color kWater{0.1f, 0.3f, 0.4f, 0.8f};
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

MeshRenderer& prop(SceneObject& object, MeshShape shape, Vec3 size, Color color, Vec3 at) {
    auto& part = mesh(object, shape, size, color, at);
    part.detail = true;
    return part;
}

// A number from 0 to 1 fixed by the object's name, so each prop of a kind gets its own size and
// shade every time the scene is built.
float variety(const std::string& name, unsigned salt) {
    unsigned h = 2166136261u ^ salt;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    h ^= h >> 15;
    return float(h % 1000u) / 999.0f;
}

Color shade(Color c, float amount) { return {c.r * amount, c.g * amount, c.b * amount, c.a}; }

void dressPine(SceneObject& object, float scale, float tint) {
    const Color green = shade(kPineGreen, 0.85f + 0.3f * tint);
    prop(object, MeshShape::Cylinder, Vec3{0.45f, 3, 0.45f} * scale, kBark, Vec3{0, 1.5f, 0} * scale);
    // Two tiers, narrower upwards (each part is paid per vertex on every frame).
    prop(object, MeshShape::Cone, Vec3{4.2f, 4.8f, 4.2f} * scale, green, Vec3{0, 4.4f, 0} * scale);
    prop(object, MeshShape::Cone, Vec3{2.9f, 4.2f, 2.9f} * scale, green, Vec3{0, 7.0f, 0} * scale);
}

void dressBirch(SceneObject& object, float scale, float tint) {
    const Color leaf = shade(kLeaf, 0.85f + 0.3f * tint);
    prop(object, MeshShape::Cylinder, Vec3{0.3f, 5.5f, 0.3f} * scale, {0.9f, 0.9f, 0.85f, 1}, Vec3{0, 2.75f, 0} * scale);
    prop(object, MeshShape::Sphere, Vec3{2.6f, 3.6f, 2.6f} * scale, leaf, Vec3{0, 6.2f, 0} * scale);
    prop(object, MeshShape::Sphere, Vec3{1.8f, 2.4f, 1.8f} * scale, shade(leaf, 1.1f), Vec3{0.7f, 5.0f, 0.4f} * scale);
}

// A broad-leaved tree: a stout trunk and a wide crown of overlapping clumps.
void dressOak(SceneObject& object, float scale, float tint) {
    const Color leaf = shade({0.26f, 0.46f, 0.16f, 1}, 0.85f + 0.3f * tint);
    prop(object, MeshShape::Cylinder, Vec3{0.7f, 3.6f, 0.7f} * scale, kBark, Vec3{0, 1.8f, 0} * scale);
    prop(object, MeshShape::Sphere, Vec3{5.0f, 3.6f, 5.0f} * scale, leaf, Vec3{0, 5.0f, 0} * scale);
    prop(object, MeshShape::Sphere, Vec3{3.2f, 2.6f, 3.2f} * scale, shade(leaf, 1.1f), Vec3{1.5f, 4.4f, 0.8f} * scale);
}

void dressBush(SceneObject& object, float scale, float tint) {
    const Color green = shade({0.2f, 0.42f, 0.16f, 1}, 0.8f + 0.4f * tint);
    prop(object, MeshShape::Sphere, Vec3{2.2f, 1.5f, 2.2f} * scale, green, Vec3{0, 0.6f, 0} * scale);
    prop(object, MeshShape::Sphere, Vec3{1.5f, 1.1f, 1.5f} * scale, shade(green, 1.15f), Vec3{0.9f, 0.45f, 0.5f} * scale);
}

void dressRock(SceneObject& object, float scale, float tint) {
    const Color grey = shade(kRock, 0.85f + 0.3f * tint);
    prop(object, MeshShape::Sphere, Vec3{2.8f, 1.6f, 2.2f} * scale, grey, Vec3{0, 0.4f, 0} * scale);
    prop(object, MeshShape::Sphere, Vec3{1.4f, 1.0f, 1.2f} * scale, shade(grey, 0.9f), Vec3{1.3f, 0.2f, 0.6f} * scale);
}

void dressProp(SceneObject& object) {
    const std::string kind = kindOf(object.name());
    const float scale = 0.8f + 0.45f * variety(object.name(), 1), tint = variety(object.name(), 2);
    if (kind == "pine") {
        dressPine(object, scale, tint);
    } else if (kind == "birch") {
        // Birches stand with broad-leaved trees among them.
        if (variety(object.name(), 3) < 0.4f) dressOak(object, scale, tint);
        else dressBirch(object, scale, tint);
    } else if (kind == "bush") {
        dressBush(object, scale, tint);
    } else if (kind == "rock") {
        dressRock(object, scale, tint);
    } else if (kind == "barn") {
        prop(object, MeshShape::Box, {8, 5, 11}, kBarnRed, {0, 2.5f, 0});
        prop(object, MeshShape::Box, {9, 0.8f, 12}, {0.25f, 0.22f, 0.2f, 1}, {0, 5.4f, 0});
        prop(object, MeshShape::Box, {3, 3.5f, 0.1f}, {0.9f, 0.88f, 0.82f, 1}, {0, 1.75f, 5.5f});  // the doors' frame
    } else if (kind == "fence") {
        prop(object, MeshShape::Box, {6, 0.15f, 0.12f}, kWood, {0, 1.0f, 0});
        prop(object, MeshShape::Box, {6, 0.15f, 0.12f}, kWood, {0, 0.5f, 0});
        for (float x : {-2.9f, 0.0f, 2.9f}) prop(object, MeshShape::Box, {0.15f, 1.3f, 0.15f}, kWood, {x, 0.65f, 0});
    } else if (kind == "lamp") {
        prop(object, MeshShape::Cylinder, {0.18f, 5, 0.18f}, kSteel, {0, 2.5f, 0});
        prop(object, MeshShape::Cylinder, {0.3f, 0.3f, 0.3f}, kSteel, {0, 0.15f, 0});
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

// Dust and spray from the wheels of the trucks driven in the level.
void addWheelSprays(std::vector<Template>& trucks) {
    const auto& models = truckCatalog().trucks;
    for (std::size_t n = 0; n < trucks.size(); ++n) {
        const float radius = n < models.size() ? models[n].wheelRadius : 0.45f;
        const Template truck = trucks[n];
        trucks[n] = makeTemplate(truck->name, [truck, radius](SceneObject& root) {
            truck->build(root);
            for (const char* name : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"})
                if (SceneObject* wheel = root.child(name)) {
                    auto& spray = wheel->add<GroundSpray>();
                    spray.radius = radius;
                    spray.amount = 0.5f;
                }
        });
    }
}

// A gold burst at each coin the moment it is taken.
void addPickupSparkles(SceneObject& levels) {
    for (const auto& level : levels.children()) {
        SceneObject* coins = level->child("Coins");
        if (!coins) continue;
        for (const auto& coin : coins->children()) {
            auto& burst = coin->add<ParticleBurst>();
            burst.color = {1.0f, 0.82f, 0.25f, 1};
            burst.count = 28;
        }
        coins->add<PickupSparkle>();
    }
}

}  // namespace

void dressLevelScene(const LevelScene& scene) {
    // One source for every level scene of the process, so the data is worked out at most once.
    static const auto ground =
        std::make_shared<const HeightfieldSource>([] { return groundData(*sharedTerrain()); });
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
    addPickupSparkles(scene.levels);
    if (SceneObject* scenery = scene.runtime.findPath("Scenery"))
        for (const auto& variant : scenery->children())
            for (const auto& object : variant->children()) dressProp(*object);
    if (SceneObject* sun = scene.runtime.findPath("Sun"))
        if (auto* light = sun->get<Light>()) light->kind = Light::Kind::Directional;
    dressInterface(scene.canvas);
    dressTrucks(scene.spawner.vehicles);
    addWheelSprays(scene.spawner.vehicles);
}

}  // namespace th::content::look
