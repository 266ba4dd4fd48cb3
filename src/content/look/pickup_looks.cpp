// The level objects a player drives to: coins, refuel pads, save-point gates and the finish gate.
#include "content/look/looks.h"
#include "engine/collider.h"
#include "kit/terrain.h"

namespace th::content::look {
namespace {

constexpr Color kGold{1.0f, 0.78f, 0.15f, 1};
constexpr Color kPad{0.95f, 0.45f, 0.1f, 1};
constexpr Color kPump{0.85f, 0.1f, 0.1f, 1};
constexpr Color kGatePost{0.9f, 0.9f, 0.92f, 1};
constexpr Color kSaveBar{0.15f, 0.45f, 0.95f, 1};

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

}  // namespace

void dressPickups(SceneObject& levels) {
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

}  // namespace th::content::look
