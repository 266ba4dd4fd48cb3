// What each truck looks like, read from assets/truck_shapes.json: a part list per truck (body,
// cab, bonnet, bumpers, lights, mirrors...) and the wheel it rolls on, each part with its
// place, size and material slot. The looks split the parts by slot onto the truck's objects.
//
// File: {"wheels": {NAME: [PART...]}, "trucks": [{"name", "wheel", "dualRear", "parts": [PART...]}]}
// in truck number order. A PART is {"part": "box"|"cylinder"|"tyre"|"sphere", "material": SLOT,
// "at": [x, y, z], "size": [x, y, z], "rot": [pitch, yaw, roll], "mirror": true (also the copy
// at -x), and by kind "bevel", "inset": [side, front, back], "drop", "axis": "x"|"y"|"z",
// "hole", "lugs", "sides"}. Truck parts are in metres about the truck's centre of mass (x right,
// y up, z forward); wheel parts fill a unit wheel (x across the tread, outside at +x), which the
// looks scale to the truck's wheel radius and width.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render.h"

namespace th::content::look {

// Where a part's colour comes from: the truck's paint, a fixed colour, or a lamp that glows
// while the headlights are on.
enum class MaterialSlot : std::uint8_t { Paint, Glass, Chrome, Trim, Tyre, Rim, Headlight, Taillight };

struct ShapePart {
    MeshPart part;  // colour still white: the slot decides it
    MaterialSlot slot = MaterialSlot::Paint;
};

struct TruckShape {
    std::string name;
    std::vector<ShapePart> parts;  // truck space
    std::vector<ShapePart> wheel;  // unit wheel space
    bool dualRear = false;         // twin tyres on the rear axle, the inner one inboard of the physics wheel
};

struct TruckShapeFile {
    // Entry n is truck n; empty where that entry was bad (the looks give it a plain shape).
    std::vector<std::optional<TruckShape>> trucks;
    std::vector<std::string> errors;  // one line per refused entry
};

// Bounds on what the file may ask for, so a bad file cannot make a huge mesh.
inline constexpr std::size_t kMaxTrucks = 10;
inline constexpr std::size_t kMaxTruckParts = 160;
inline constexpr std::size_t kMaxWheelParts = 24;
inline constexpr float kMaxPartReach = 12;  // metres from the truck's centre

// nullopt (and the reason) when the file as a whole is unusable; bad entries are listed in errors.
std::optional<TruckShapeFile> parseTruckShapes(const std::string& jsonText, std::string* error = nullptr);
// From assetPath("truck_shapes.json"), read once per assets folder; problems are logged as errors.
const TruckShapeFile& truckShapes();

}  // namespace th::content::look
