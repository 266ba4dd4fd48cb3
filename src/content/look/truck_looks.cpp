// The trucks' meshes, from their shape data (truck_shapes.h): the painted parts on "Body" (its
// Paint colours them), the fixed-colour parts on the truck, the lamps on "Headlights" (they glow
// while its light is on), and the wheel on each wheel object, which the simulation turns and
// steers. A truck whose shape data is missing or bad gets a plain shape from its size.
#include <map>

#include "content/look/looks.h"
#include "content/look/truck_shapes.h"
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

constexpr Color kHeadlight{1.0f, 0.96f, 0.82f, 1};
constexpr Color kTaillight{0.9f, 0.06f, 0.04f, 1};

Color slotColor(MaterialSlot slot) {
    switch (slot) {
        case MaterialSlot::Glass:
            return {0.1f, 0.14f, 0.18f, 1};
        case MaterialSlot::Chrome:
            return {0.8f, 0.8f, 0.82f, 1};
        case MaterialSlot::Trim:
            return {0.1f, 0.1f, 0.11f, 1};
        case MaterialSlot::Tyre:
            return {0.06f, 0.06f, 0.065f, 1};
        case MaterialSlot::Rim:
            return {0.62f, 0.63f, 0.66f, 1};
        default:
            return {};  // paint and lamps: the draw's colour
    }
}

// The meshes of one truck, shared by every copy of it.
struct TruckMeshes {
    std::shared_ptr<const PartMesh> paint, fixed, headlamps, taillamps, wheel;
    bool dualRear = false;
};

// A box body and cab from the truck's size, for a truck without usable shape data.
TruckShape plainShape(const TruckModel& model) {
    const Vec3 h = model.chassisHalfExtents;
    const float lift = model.chassisLift;
    auto box = [](MaterialSlot slot, Vec3 at, Vec3 size) {
        ShapePart p;
        p.slot = slot;
        p.part.position = at;
        p.part.size = size;
        return p;
    };
    TruckShape shape;
    shape.parts = {
        box(MaterialSlot::Paint, {0, lift - h.y * 0.2f, 0}, {h.x * 2, h.y * 1.1f, h.z * 2}),
        box(MaterialSlot::Paint, {0, lift + h.y * 0.85f, h.z * 0.1f}, {h.x * 1.8f, h.y, h.z * 0.8f}),
        box(MaterialSlot::Glass, {0, lift + h.y * 0.9f, h.z * 0.52f}, {h.x * 1.7f, h.y * 0.9f, h.z * 0.5f}),
        box(MaterialSlot::Headlight, {h.x * 0.7f, lift, h.z + 0.02f}, {0.35f, 0.2f, 0.06f}),
        box(MaterialSlot::Headlight, {-h.x * 0.7f, lift, h.z + 0.02f}, {0.35f, 0.2f, 0.06f})};
    ShapePart tyre;
    tyre.slot = MaterialSlot::Tyre;
    tyre.part.kind = MeshPart::Tyre;
    ShapePart rim = box(MaterialSlot::Rim, {0.02f, 0, 0}, {1, 0.55f, 0.55f});
    rim.part.kind = MeshPart::Cylinder;
    shape.wheel = {tyre, rim};
    return shape;
}

TruckMeshes meshesOf(const TruckShape& shape, Vec3 lampOrigin) {
    auto paint = std::make_shared<PartMesh>(), fixed = std::make_shared<PartMesh>();
    auto head = std::make_shared<PartMesh>(), tail = std::make_shared<PartMesh>(),
         wheel = std::make_shared<PartMesh>();
    for (const ShapePart& p : shape.parts) {
        MeshPart part = p.part;
        part.color = slotColor(p.slot);
        if (p.slot == MaterialSlot::Headlight || p.slot == MaterialSlot::Taillight)
            part.position = part.position - lampOrigin;
        (p.slot == MaterialSlot::Paint       ? paint
         : p.slot == MaterialSlot::Headlight ? head
         : p.slot == MaterialSlot::Taillight ? tail
                                             : fixed)
            ->parts.push_back(part);
    }
    for (const ShapePart& p : shape.wheel) {
        MeshPart part = p.part;
        // Paint on a wheel is the rim's colour: wheels are not repainted.
        part.color = p.slot == MaterialSlot::Paint ? slotColor(MaterialSlot::Rim) : slotColor(p.slot);
        wheel->parts.push_back(part);
    }
    auto keep = [](std::shared_ptr<PartMesh>& m) {
        return m->parts.empty() ? nullptr : std::shared_ptr<const PartMesh>(m);
    };
    return {keep(paint), keep(fixed), keep(head), keep(tail), keep(wheel), shape.dualRear};
}

// Built once per truck number for the process: every copy draws the same meshes.
const TruckMeshes& truckMeshes(int truckNumber, const TruckModel& model) {
    // Keyed by the shape file too: tests switch the assets folder.
    static std::map<std::pair<const TruckShapeFile*, int>, TruckMeshes> built;
    const TruckShapeFile& file = truckShapes();
    const auto key = std::pair{&file, truckNumber};
    if (auto it = built.find(key); it != built.end()) return it->second;
    const auto& shapes = file.trucks;
    const bool usable = truckNumber < int(shapes.size()) && shapes[std::size_t(truckNumber)];
    const TruckShape shape = usable ? *shapes[std::size_t(truckNumber)] : plainShape(model);
    const Vec3 lampOrigin{0, model.chassisLift,
                          model.chassisHalfExtents.z};  // where the template puts "Headlights"
    return built.emplace(key, meshesOf(shape, lampOrigin)).first->second;
}

MeshRenderer* parts(SceneObject& object, const std::shared_ptr<const PartMesh>& mesh, Color color = {}) {
    if (!mesh) return nullptr;
    auto& renderer = object.add<MeshRenderer>();
    renderer.shape = MeshShape::Parts;
    renderer.parts = mesh;
    renderer.color = color;
    return &renderer;
}

void dressTruck(SceneObject& root, const TruckModel& model, const TruckMeshes& meshes) {
    if (SceneObject* body = root.child("Body")) parts(*body, meshes.paint);  // the Paint on "Body" colours it
    parts(root, meshes.fixed);
    const Vec3 wheelSize{model.wheelWidth, model.wheelRadius * 2, model.wheelRadius * 2};
    for (const char* name : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
        SceneObject* wheel = root.child(name);
        if (!wheel) continue;
        // The unit wheel's outside faces +x: turned round for the left side.
        const bool left = name[6] == 'L';
        const Quat facing = left ? Quat::euler(0, 180, 0) : Quat{};
        const bool rear = name[5] == 'R';
        for (int tyre = 0; tyre < (rear && meshes.dualRear ? 2 : 1); ++tyre) {
            MeshRenderer* r = parts(*wheel, meshes.wheel);
            if (!r) break;
            r->size = wheelSize;
            r->rotation = facing;
            // The inner twin sits inboard of the outer one, on the same axle.
            r->offset = {tyre == 0 ? 0.0f : (left ? 1.0f : -1.0f) * model.wheelWidth * 1.06f, 0, 0};
        }
    }
    if (SceneObject* lights = root.child("Headlights")) {
        if (auto* light = lights->get<Light>()) {
            light->kind = Light::Kind::Spot;
            light->range = 45;
            light->spotAngle = 60;
            light->color = {1.0f, 0.95f, 0.8f, 1};
            light->intensity = 2.5f;
        }
        for (auto [mesh, color, glow] :
             {std::tuple{meshes.headlamps, kHeadlight, 0.6f}, std::tuple{meshes.taillamps, kTaillight, 0.8f}})
            if (MeshRenderer* lamp = parts(*lights, mesh, color)) {
                lamp->emission = glow;
                lamp->castsShadow = false;
            }
    }
}

}  // namespace

Template dressedTruck(const Template& truck, int truckNumber) {
    const auto& trucks = truckCatalog().trucks;
    if (truckNumber < 0 || truckNumber >= int(trucks.size())) return truck;
    const TruckModel model = trucks[std::size_t(truckNumber)];
    // The meshes are made when the first copy is built: a scene offers every truck, and a run
    // that spawns one should not read the shape data or build the parts of the other nine.
    return makeTemplate(truck->name, [truck, model, truckNumber](SceneObject& root) {
        truck->build(root);
        dressTruck(root, model, truckMeshes(truckNumber, model));
    });
}

void dressTrucks(std::vector<Template>& trucks) {
    for (std::size_t n = 0; n < trucks.size(); ++n) trucks[n] = dressedTruck(trucks[n], int(n));
}

std::vector<ObjectRef> dressGhostTruck(SceneObject& body, int truckNumber, Color tint, float opacity) {
    const auto& trucks = truckCatalog().trucks;
    if (trucks.empty()) return {};
    if (truckNumber < 0 || truckNumber >= int(trucks.size())) truckNumber = 0;
    const TruckModel& model = trucks[std::size_t(truckNumber)];
    // The objects the truck's meshes go on, where the kit's truck template puts them.
    body.createChild("Body");
    const VehicleSetup setup = model.vehicleSetup();
    std::vector<ObjectRef> wheels;
    constexpr const char* kWheels[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (std::size_t i = 0; i < setup.wheels.size() && i < std::size(kWheels); ++i) {
        SceneObject& wheel = body.createChild(kWheels[i]);
        wheel.transform().setLocalPosition(setup.wheels[i].connection - Vec3{0, model.suspensionRestLength, 0});
        wheels.push_back(wheel.ref());
    }
    body.createChild("Headlights").transform().setLocalPosition({0, model.chassisLift, model.chassisHalfExtents.z});
    dressTruck(body, model, truckMeshes(truckNumber, model));
    for (MeshRenderer* renderer : body.getAllInChildren<MeshRenderer>(true)) {
        renderer->color = tint;  // multiplies the parts' own colours: paint, glass and tyres stay apart
        renderer->opacity = opacity;
        renderer->emission = kGhostGlow;  // the lamps too: a ghost's lamps are not lit
        renderer->castsShadow = false;
    }
    return wheels;
}

}  // namespace th::content::look
