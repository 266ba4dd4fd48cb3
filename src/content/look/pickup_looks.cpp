// The level objects a player drives to: spinning coins, refuel pads with their pump, save-point
// gates and the finish arch.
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

// Parts of the pick-up meshes, in the mesh's own space.
MeshPart part(MeshPart::Kind kind, Vec3 at, Vec3 size, Color color, std::uint8_t axis = 0) {
    MeshPart p;
    p.kind = kind;
    p.position = at;
    p.size = size;
    p.color = color;
    p.axis = axis;
    p.sides = 24;
    return p;
}

std::shared_ptr<const PartMesh> partMesh(std::vector<MeshPart> parts) {
    auto mesh = std::make_shared<PartMesh>();
    mesh->parts = std::move(parts);
    return mesh;
}

MeshRenderer& parts(SceneObject& object, std::shared_ptr<const PartMesh> mesh, Color color = {}) {
    auto& r = object.add<MeshRenderer>();
    r.shape = MeshShape::Parts;
    r.parts = std::move(mesh);
    r.color = color;
    return r;
}

// A coin standing on its edge: a thin disc with a raised rim and a raised middle, so it reads
// as a coin face on and as a thin edge side on while it turns. Shared by every coin.
const std::shared_ptr<const PartMesh>& coinMesh() {
    static const auto mesh = [] {
        MeshPart rim = part(MeshPart::Tyre, {}, {1.1f, 1.1f, 0.2f}, {0.85f, 0.85f, 0.85f, 1}, 2);
        rim.hole = 0.8f;
        return partMesh({part(MeshPart::Cylinder, {}, {0.95f, 0.95f, 0.12f}, {1, 1, 1, 1}, 2), rim,
                         part(MeshPart::Cylinder, {}, {0.45f, 0.45f, 0.17f}, {0.9f, 0.9f, 0.9f, 1}, 2),
                         part(MeshPart::Box, {}, {0.12f, 0.36f, 0.2f}, {1, 1, 1, 1})});
    }();
    return mesh;
}

// A fuel pump on its island: base, red body, dark display, light top, hose and nozzle.
const std::shared_ptr<const PartMesh>& pumpMesh() {
    static const auto mesh = [] {
        MeshPart body = part(MeshPart::Box, {0, 1.0f, 0}, {0.8f, 1.6f, 0.6f}, kPump);
        body.bevel = 0.06f;
        MeshPart top = part(MeshPart::Box, {0, 1.9f, 0}, {0.9f, 0.22f, 0.7f}, {0.95f, 0.95f, 0.92f, 1});
        top.bevel = 0.05f;
        return partMesh(
            {part(MeshPart::Box, {0, 0.1f, 0}, {1.2f, 0.2f, 1.0f}, {0.75f, 0.75f, 0.72f, 1}), body, top,
             part(MeshPart::Box, {0, 1.35f, 0.31f}, {0.55f, 0.35f, 0.03f}, {0.08f, 0.12f, 0.1f, 1}),
             part(MeshPart::Box, {0, 0.8f, 0.31f}, {0.5f, 0.12f, 0.03f}, {0.95f, 0.8f, 0.2f, 1}),
             part(MeshPart::Cylinder, {-0.46f, 0.9f, 0.1f}, {0.07f, 1.1f, 0.07f}, {0.1f, 0.1f, 0.1f, 1}, 1),
             part(MeshPart::Box, {-0.48f, 1.5f, 0.1f}, {0.1f, 0.22f, 0.12f}, {0.2f, 0.2f, 0.22f, 1})});
    }();
    return mesh;
}

void dressCoin(SceneObject& coin) {
    auto& disc = parts(coin, coinMesh(), kGold);
    disc.spinDegreesPerSecond = 120;
    disc.emission = 0.12f;
}

// The pad: a slab with a light edge and a stripe, the pump standing beside it.
void dressPad(SceneObject& pad) {
    const Vec3 h = halfExtentsOf(pad, {2, 1, 2});
    const float ground = groundBelow(pad);
    mesh(pad, MeshShape::Box, {h.x * 2 + 0.3f, 0.1f, h.z * 2 + 0.3f}, {0.92f, 0.9f, 0.85f, 1},
         {0, ground + 0.05f, 0})
        .castsShadow = false;
    mesh(pad, MeshShape::Box, {h.x * 2, 0.14f, h.z * 2}, kPad, {0, ground + 0.07f, 0}).castsShadow = false;
    mesh(pad, MeshShape::Box, {h.x * 0.5f, 0.15f, h.z * 2}, {0.98f, 0.85f, 0.2f, 1}, {0, ground + 0.075f, 0})
        .castsShadow = false;
    auto& pump = parts(pad, pumpMesh());
    pump.offset = {h.x + 0.8f, ground, 0};
}

// A save point: two posts and a bar across the road, as wide as the trigger.
void dressGate(SceneObject& gate, Color bar) {
    const Vec3 h = halfExtentsOf(gate, {5, 2, 1});
    const float ground = groundBelow(gate);
    const float height = 4.5f;
    for (float side : {-1.0f, 1.0f})
        mesh(gate, MeshShape::Box, {0.4f, height, 0.4f}, kGatePost,
             {side * (h.x + 0.3f), ground + height * 0.5f, 0});
    mesh(gate, MeshShape::Box, {h.x * 2 + 1, 0.5f, 0.3f}, bar, {0, ground + height, 0});
}

// The finish: an arch of red and white banded posts on footings, a beam across, a chequered
// banner under it and a pennant on each post. One mesh per finish, as wide as its trigger.
void dressFinish(SceneObject& gate) {
    const Vec3 h = halfExtentsOf(gate, {5, 2, 1});
    const float ground = groundBelow(gate);
    const float height = 5.5f, width = h.x * 2 + 1;
    constexpr Color kWhite{0.95f, 0.95f, 0.95f, 1}, kBlack{0.05f, 0.05f, 0.05f, 1},
        kRed{0.85f, 0.1f, 0.08f, 1};
    std::vector<MeshPart> list;
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * (h.x + 0.3f);
        list.push_back(
            part(MeshPart::Box, {x, ground + 0.25f, 0}, {1.0f, 0.5f, 1.0f}, {0.3f, 0.3f, 0.32f, 1}));
        const int bands = 6;
        for (int b = 0; b < bands; ++b) {
            const float band = (height - 0.5f) / float(bands);
            list.push_back(part(MeshPart::Cylinder, {x, ground + 0.5f + band * (float(b) + 0.5f), 0},
                                {0.45f, band, 0.45f}, b % 2 ? kWhite : kRed, 1));
        }
        list.push_back(
            part(MeshPart::Cylinder, {x, ground + height + 0.6f, 0}, {0.06f, 1.2f, 0.06f}, kBlack, 1));
        list.push_back(
            part(MeshPart::Box, {x + side * 0.35f, ground + height + 1.0f, 0}, {0.7f, 0.4f, 0.04f}, kRed));
    }
    list.push_back(part(MeshPart::Box, {0, ground + height + 0.15f, 0}, {width + 0.6f, 0.3f, 0.45f},
                        {0.15f, 0.15f, 0.17f, 1}));
    // The banner: black and white squares in two rows.
    const int squares = 12;
    const float side = width / float(squares);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < squares; ++i)
            list.push_back(part(
                MeshPart::Box,
                {-width * 0.5f + side * (float(i) + 0.5f), ground + height - side * (float(row) + 0.5f), 0},
                {side, side, 0.2f}, (i + row) % 2 == 0 ? kWhite : kBlack));
    parts(gate, partMesh(std::move(list)));
}

}  // namespace

void dressPickups(SceneObject& levels) {
    for (const auto& level : levels.children()) {
        if (SceneObject* coins = level->child("Coins"))
            for (const auto& coin : coins->children()) dressCoin(*coin);
        if (SceneObject* pads = level->child("Refuels"))
            for (const auto& pad : pads->children()) dressPad(*pad);
        if (SceneObject* saves = level->child("SavePoints"))
            for (const auto& save : saves->children()) dressGate(*save, kSaveBar);
        if (SceneObject* finish = level->child("Finish")) dressFinish(*finish);
    }
}

}  // namespace th::content::look
