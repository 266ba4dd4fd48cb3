// Building trucks and the camera rig, and registering the kit's behaviour types.
#include <array>

#include "engine/collider.h"
#include "engine/log.h"
#include "engine/media.h"
#include "engine/physics.h"
#include "kit/autopilot.h"
#include "kit/camera_switcher.h"
#include "kit/color_loader.h"
#include "kit/color_table.h"
#include "kit/horn.h"
#include "kit/steering_wheel.h"
#include "kit/truck_cameras.h"
#include "kit/truck_catalog.h"
#include "kit/upgrade_loader.h"
#include "kit/vehicle_audio.h"
#include "kit/vehicle_controller.h"

namespace th {
namespace {

// Makes a new child of root to hold the sound and returns its source, so the caller can take a ref
// to it. Nothing plays yet: the engine loop is started by VehicleAudio::onStart.
AudioSource& soundChild(SceneObject& root, const char* name, const char* clip, bool loop) {
    auto& source = root.createChild(name).add<AudioSource>();
    source.clip = clip;
    source.loop = loop;
    return source;
}

}  // namespace

// The lambda captures model, colors and options by value, so the template can build trucks after
// the caller's arguments are gone. Each build then works from the same figures.
Template truckTemplate(const TruckModel& model, int truckNumber, const std::vector<Color>& colors,
                       TruckTemplateOptions options) {
    return makeTemplate("Truck" + std::to_string(truckNumber), [model, truckNumber, colors,
                                                                options](SceneObject& root) {
        root.setTag("Player");
        auto& body = root.add<RigidBody>();
        body.mass = model.mass;
        auto& box = Collider::box(root, model.chassisHalfExtents, false);
        box.center = {0, model.chassisLift, 0};

        auto& paint = root.createChild("Body").add<Paint>();
        // An empty colour list would make front() undefined, so the paint falls back to a default
        // Color.
        paint.color = colors.empty() ? Color{} : colors.front();
        const VehicleSetup setup = model.vehicleSetup();
        static constexpr std::array<const char*, 4> kWheelNames{"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
        std::vector<ObjectRef> wheels;
        // Names pair with setup.wheels by index: vehicleSetup lists front left, front right, rear
        // left, rear right. Reordering either list alone would put a name on the wrong corner.
        for (std::size_t i = 0; i < setup.wheels.size() && i < kWheelNames.size(); ++i) {
            SceneObject& wheel = root.createChild(kWheelNames[i]);
            // The wheel hangs at rest length below its mounting. With the default model, WheelFL
            // sits at x = -0.9, y = -0.1 - 0.5 = -0.6, z = 1.5.
            wheel.transform().setLocalPosition(setup.wheels[i].connection -
                                               Vec3{0, model.suspensionRestLength, 0});
            wheels.push_back(wheel.ref());
        }
        auto& lights = root.createChild("Headlights").add<Light>();
        lights.enabled = false;
        // Centred on the front face of the body box, which is raised by chassisLift: by default y
        // = 0.25 and z = 2.3.
        lights.object().transform().setLocalPosition({0, model.chassisLift, model.chassisHalfExtents.z});
        auto& engine = soundChild(root, "EngineSound", "engine", true);
        auto& horn = soundChild(root, "HornSound", "horn", true);
        auto& hornRelease = soundChild(root, "HornRelease", "horn_release", false);

        auto& controller = root.add<VehicleController>();
        controller.configure(model);
        controller.headlights = lights.ref<Light>();
        controller.wheels = wheels;
        root.add<VehicleAudio>().engineSound = engine.ref<AudioSource>();
        auto& hornBehaviour = root.add<Horn>();
        hornBehaviour.hornSound = horn.ref<AudioSource>();
        hornBehaviour.releaseSound = hornRelease.ref<AudioSource>();
        auto& colorLoader = root.add<ColorLoader>();
        colorLoader.truckNumber = truckNumber;
        colorLoader.colors = colors;
        colorLoader.material = paint.ref<Paint>();
        // At start the loader writes the table entries for the stored levels over the controller's
        // enginePower and topSpeed. This includes level 0, so entry 0 counts even when nothing was
        // bought.
        auto& upgrades = root.add<UpgradeLoader>();
        upgrades.engineTable = model.engineTable;
        upgrades.speedTable = model.speedTable;
        upgrades.fuelTable = model.fuelTable;
        upgrades.applyFuelInterval = options.applyFuelInterval;
    });
}

Template truckTemplate(int truckNumber, TruckTemplateOptions options) {
    const TruckCatalog& catalog = truckCatalog();
    // Valid numbers run from 0 to size - 1. The number is corrected before it is passed on, so the
    // template's name and ColorLoader also use truck 0. The catalogue must hold at least one truck
    // for this fallback.
    if (truckNumber < 0 || truckNumber >= int(catalog.trucks.size())) {
        Log::error("no truck number " + std::to_string(truckNumber) + " in the catalogue; using truck 0");
        truckNumber = 0;
    }
    return truckTemplate(catalog.trucks[std::size_t(truckNumber)], truckNumber, truckColors(),
                         std::move(options));
}

Template cameraRigTemplate() {
    return makeTemplate("CameraRig", [](SceneObject& root) {
        auto& switcher = root.add<CameraSwitcher>();
        SceneObject& chase = root.createChild("Main Camera");
        chase.setTag("MainCamera");
        chase.add<Camera>();
        chase.add<ChaseCamera>();
        SceneObject& bonnet = root.createChild("BonnetCamera");
        bonnet.add<Camera>();
        bonnet.add<MountedCamera>();
        SceneObject& free = root.createChild("FreeCamera");
        free.add<Camera>();
        auto& orbit = free.add<ChaseCamera>();
        // This camera reuses ChaseCamera with rotation following switched off, and sets its own
        // distance and height.
        orbit.followRotation = false;
        orbit.distance = 12.0f;
        orbit.height = 5.0f;
        // Filled last, because the refs exist only once the children do. The chase camera comes
        // first and is the one left active below.
        switcher.cameras = {chase.ref(), bonnet.ref(), free.ref()};
        bonnet.setActive(false);
        free.setActive(false);
    });
}

void registerKitTypes() {
    // A new kit behaviour needs adding to this list to be registered here.
    registerTypes<VehicleController, VehicleAudio, Horn, SteeringWheel, CameraSwitcher, ChaseCamera,
                  MountedCamera, ColorLoader, UpgradeLoader, Autopilot>();
}

}  // namespace th
