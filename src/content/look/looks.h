// How the scenes look: render components (meshes, colours, glow), light kinds and panel colours
// that the builders attach to the objects they made, as a scene author would in an editor.
// Headless runs keep this data untouched; the desktop renderer draws it.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime.h"
#include "engine/render.h"

namespace th {
class VehicleSpawner;
class VehicleSelect;
}  // namespace th

namespace th::content::look {

// Adds a mesh to an object (an object may carry several).
MeshRenderer& mesh(SceneObject& object, MeshShape shape, Vec3 size, Color color, Vec3 offset = {});

// A truck template that builds the given one, then gives the body, cabin and wheels their meshes.
Template dressedTruck(const Template& truck, int truckNumber);
void dressTrucks(std::vector<Template>& trucks);

// Interface colours: transparent layout groups, dark translucent panels, coloured icons.
void dressInterface(SceneObject& canvasRoot);

// The level scene: ground and water, level furniture, scenery props (under the root "Scenery"),
// the sun (the root "Sun") and lamps, the panels and the trucks.
struct LevelScene {
    Runtime& runtime;
    SceneObject& levels;
    SceneObject& canvas;
    VehicleSpawner& spawner;
};
void dressLevelScene(const LevelScene& scene);
// The level objects under each level: coins, refuel pads, save-point gates and the finish.
void dressPickups(SceneObject& levels);

// The menu scene: the garage stand, the sun, the interface and the trucks on the stand.
void dressMenuScene(SceneObject& menuRoot, VehicleSelect& garage);

}  // namespace th::content::look
