// The trucks' meshes: a painted body and cabin, dark wheels that the simulation turns and
// steers, and headlights that glow when they are switched on.
#include "content/look/looks.h"
#include "engine/media.h"
#include "kit/truck_catalog.h"

namespace th::content::look {

MeshRenderer& mesh(SceneObject& object, MeshShape shape, Vec3 size, Color color, Vec3 offset) {
    auto& renderer = object.add<MeshRenderer>();
    renderer.shape = shape;
    renderer.size = size;
    renderer.color = color;
    renderer.offset = offset;
    return renderer;
}

namespace {

constexpr Color kTyre{0.08f, 0.08f, 0.09f, 1};
constexpr Color kRim{0.6f, 0.6f, 0.62f, 1};
constexpr Color kGlass{0.15f, 0.2f, 0.25f, 1};
constexpr Color kChassis{0.12f, 0.12f, 0.13f, 1};

void dressTruck(SceneObject& root, const TruckModel& model) {
    const Vec3 h = model.chassisHalfExtents;
    const float lift = model.chassisLift;
    if (SceneObject* body = root.child("Body")) {
        // The paint (a MaterialColor on this object) colours both body meshes.
        mesh(*body, MeshShape::Box, {h.x * 2, h.y * 1.1f, h.z * 2}, {}, {0, lift - h.y * 0.2f, 0});
        mesh(*body, MeshShape::Box, {h.x * 1.8f, h.y * 1.0f, h.z * 0.8f}, {}, {0, lift + h.y * 0.85f, h.z * 0.1f});
    }
    mesh(root, MeshShape::Box, {h.x * 1.7f, h.y * 0.9f, h.z * 0.5f}, kGlass, {0, lift + h.y * 0.9f, h.z * 0.52f});
    mesh(root, MeshShape::Box, {h.x * 1.6f, h.y * 0.4f, h.z * 1.9f}, kChassis, {0, lift - h.y * 0.85f, 0});
    for (const char* name : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
        SceneObject* wheel = root.child(name);
        if (!wheel) continue;
        const float d = model.wheelRadius * 2;
        auto& tyre = mesh(*wheel, MeshShape::Cylinder, {d, model.wheelWidth, d}, kTyre);
        tyre.rotation = Quat::euler(0, 0, 90);  // axle along x
        auto& rim = mesh(*wheel, MeshShape::Cylinder, {d * 0.55f, model.wheelWidth * 1.05f, d * 0.55f}, kRim);
        rim.rotation = tyre.rotation;
    }
    if (SceneObject* lights = root.child("Headlights")) {
        if (auto* light = lights->get<Light>()) {
            light->kind = Light::Kind::Spot;
            light->range = 45;
            light->spotAngle = 60;
            light->color = {1.0f, 0.95f, 0.8f, 1};
            light->intensity = 2.5f;
        }
        for (float side : {-1.0f, 1.0f}) {
            auto& lamp = mesh(*lights, MeshShape::Box, {0.35f, 0.2f, 0.06f}, {1.0f, 0.97f, 0.85f, 1},
                              {side * h.x * 0.7f, 0, 0.02f});
            lamp.emission = 0.4f;
            lamp.castsShadow = false;
        }
    }
}

}  // namespace

Template dressedTruck(const Template& truck, int truckNumber) {
    const auto& trucks = truckCatalog().trucks;
    if (truckNumber < 0 || truckNumber >= int(trucks.size())) return truck;
    const TruckModel model = trucks[std::size_t(truckNumber)];
    return makeTemplate(truck->name, [truck, model](SceneObject& root) {
        truck->build(root);
        dressTruck(root, model);
    });
}

void dressTrucks(std::vector<Template>& trucks) {
    for (std::size_t n = 0; n < trucks.size(); ++n) trucks[n] = dressedTruck(trucks[n], int(n));
}

}  // namespace th::content::look
