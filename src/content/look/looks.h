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
// The ghost of a best run, in the shape of truck `truckNumber`: the truck's own meshes on `body`
// and on children placed as the truck's are (Body, WheelFL, WheelFR, WheelRL, WheelRR,
// Headlights), all in `tint` with a faint glow, see-through by `opacity` and casting no shadow.
// Nothing on it collides. Returns the wheels in the simulation's order, at rest.
inline constexpr Color kGhostTint{0.62f, 0.86f, 1.0f, 1};  // a pale blue over the truck's own colours
inline constexpr float kGhostOpacity = 0.35f;
inline constexpr float kGhostGlow = 0.18f;  // a faint glow of its own, so it shows at night too
std::vector<ObjectRef> dressGhostTruck(SceneObject& body, int truckNumber, Color tint = kGhostTint,
                                       float opacity = kGhostOpacity);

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
