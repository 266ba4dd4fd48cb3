// The menu scene's looks: the garage stand and its floor, the sun aimed at the stand, the
// panels, and the trucks the garage puts on the stand.
#include "content/look/looks.h"
#include "engine/media.h"
#include "kit/truck_catalog.h"
#include "content/menu/turntable.h"
#include "progress/vehicle_select.h"

namespace th::content::look {

constexpr float kMapScrollOrigin = 4400.0f;
constexpr float kMapScrollEnd = 5298.463f;  // the table's first step; its last is the negative

void dressMenuScene(SceneObject& menuRoot, VehicleSelect& garage) {
    if (SceneObject* sun = menuRoot.child("Sun")) {
        // Aimed from where it stands at the stand, which sits at the origin.
        const Vec3 p = sun->transform().position();
        const float yaw = std::atan2(-p.x, -p.z) * 180.0f / kPi;
        const float pitch = std::atan2(p.y, std::sqrt(p.x * p.x + p.z * p.z)) * 180.0f / kPi;
        sun->transform().setRotation(Quat::euler(pitch, yaw, 0));
    }
    if (SceneObject* point = garage.point.get()) {
        const auto& trucks = truckCatalog().trucks;
        const float ride = trucks.empty() ? 0.8f : trucks.front().rideHeight();
        SceneObject& stand = point->parent() ? *point->parent() : *point;
        if (auto* turntable = stand.get<Turntable>()) turntable->standTop = stand.transform().position().y - ride;
        // The disc turns with the point (the turntable turns both); studs on its edge show it.
        mesh(*point, MeshShape::Cylinder, {7.5f, 0.3f, 7.5f}, {0.22f, 0.24f, 0.28f, 1}, {0, -ride - 0.15f, 0});
        for (int i = 0; i < 12; ++i) {
            const float a = 2 * kPi * float(i) / 12;
            auto& stud = mesh(*point, MeshShape::Box, {0.35f, 0.05f, 0.12f}, {0.95f, 0.8f, 0.45f, 1},
                              {std::sin(a) * 3.5f, -ride + 0.01f, std::cos(a) * 3.5f});
            stud.rotation = Quat::euler(0, a * 180.0f / kPi + 90, 0);
            stud.emission = 0.5f;
            stud.castsShadow = false;
        }
        mesh(stand, MeshShape::Cylinder, {7.9f, 0.12f, 7.9f}, {0.9f, 0.55f, 0.1f, 1}, {0, -ride - 0.3f, 0}).emission = 0.2f;
        mesh(stand, MeshShape::Box, {80, 0.2f, 80}, {0.32f, 0.34f, 0.36f, 1}, {0, -ride - 0.45f, 0}).castsShadow = false;
    }
    // Soft studio light besides the sun: a warm fill from the front left, a cool one from the
    // back right, so the side away from the sun is not black.
    struct Fill {
        const char* name;
        Vec3 at;
        Color color;
        float intensity;
    };
    for (const Fill& fill : {Fill{"FillLight", {-6, 4.5f, -5}, {1.0f, 0.9f, 0.8f, 1}, 0.9f},
                             Fill{"RimLight", {6, 5, 6}, {0.7f, 0.8f, 1.0f, 1}, 0.8f}}) {
        SceneObject& object = menuRoot.createChild(fill.name);
        object.transform().setPosition(fill.at);
        auto& light = object.add<Light>();
        light.kind = Light::Kind::Point;
        light.range = 16;
        light.color = fill.color;
        light.intensity = fill.intensity;
    }
    // The map's scroll positions bring the newest open level (and the one after it) into the
    // left half of the screen: at the first step (5298) level 1 shows near the middle.
    // The player drags it between the first and the last step of the level map's scroll table.
    if (SceneObject* map = menuRoot.child("LevelMap")) {
        auto& scroll = map->add<ScrollContent>();
        scroll.originX = kMapScrollOrigin;
        scroll.minX = -kMapScrollEnd;
        scroll.maxX = kMapScrollEnd;
    }
    dressInterface(menuRoot);
    dressTrucks(garage.vehicles);
}

}  // namespace th::content::look
