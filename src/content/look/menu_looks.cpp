// The menu scene's looks: the garage stand and its floor, the sun aimed at the stand, the
// panels, and the trucks the garage puts on the stand.
#include "content/look/looks.h"
#include "engine/media.h"
#include "kit/truck_catalog.h"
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
        mesh(stand, MeshShape::Cylinder, {7.5f, 0.3f, 7.5f}, {0.22f, 0.24f, 0.28f, 1}, {0, -ride - 0.15f, 0});
        mesh(stand, MeshShape::Cylinder, {7.9f, 0.12f, 7.9f}, {0.9f, 0.55f, 0.1f, 1}, {0, -ride - 0.3f, 0}).emission = 0.2f;
        mesh(stand, MeshShape::Box, {80, 0.2f, 80}, {0.32f, 0.34f, 0.36f, 1}, {0, -ride - 0.45f, 0}).castsShadow = false;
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
