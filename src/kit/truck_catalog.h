// The ten trucks of the game (assets/trucks.json, garage order) and the templates that build
// them in a scene, plus the camera rig that follows whichever truck is tagged "Player".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime.h"
#include "engine/widgets.h"
#include "kit/truck_model.h"

namespace th {

struct TruckCatalog {
    std::vector<TruckModel> trucks;  // index = truck number
};

// nullopt and the reason (with the member's path) when the text or a value is bad.
std::optional<TruckCatalog> parseTruckCatalog(const std::string& jsonText, std::string* error = nullptr);
std::optional<TruckCatalog> loadTruckCatalog(const std::string& path, std::string* error = nullptr);
// The catalogue from assetPath("trucks.json"), read once. A bad file is logged as an error and
// ten default trucks are used, so levels still load.
const TruckCatalog& truckCatalog();

struct TruckTemplateOptions {
    // Handed to the truck's UpgradeLoader: where the fuel interval goes (the level manager).
    std::function<void(Runtime&, float seconds)> applyFuelInterval;
};

// Truck n, built as:
//   "Truck<n>" (tag "Player"): RigidBody (model mass), box Collider (solid, so trigger volumes
//       see it), VehicleController, VehicleAudio, Horn, ColorLoader, UpgradeLoader
//     "Body": Paint (the colour loader's material)
//     "WheelFL", "WheelFR", "WheelRL", "WheelRR": wheel visuals placed from the simulation
//     "Headlights": Light (on at night outside garage and menu scenes)
//     "EngineSound", "HornSound", "HornRelease": AudioSource
// The origin is the centre of mass; create it model.spawnHeight() above the ground.
Template truckTemplate(const TruckModel& model, int truckNumber, const std::vector<Color>& colors,
                       TruckTemplateOptions options = {});
// From the shared catalogue and colour table; an unknown truck number logs an error and gives
// truck 0.
Template truckTemplate(int truckNumber, TruckTemplateOptions options = {});

// The camera rig, placed once per level scene (it outlives a destroyed and respawned truck):
//   "CameraRig": CameraSwitcher over
//     "Main Camera" (tag "MainCamera"): Camera, ChaseCamera          (index 0, active first)
//     "BonnetCamera": Camera, MountedCamera                          (index 1)
//     "FreeCamera": Camera, ChaseCamera with followRotation off      (index 2)
Template cameraRigTemplate();

// Registers every kit behaviour type (names and statics exist before any instance).
void registerKitTypes();

}  // namespace th
