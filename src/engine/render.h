// What an object looks like: data a scene author attaches (shape, size, colour, glow), read by
// the desktop renderer every frame and kept untouched by headless runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/widgets.h"

namespace th {

enum class MeshShape : std::uint8_t {
    Box,          // size = full extents
    Sphere,       // size = full extents of the ellipsoid
    Cylinder,     // axis along local Y; size.x/z = diameter, size.y = height
    Cone,         // axis along local Y, tip at the top
    Heightfield,  // the ground grid of `heightfield`, centred on the object
    Water,        // a flat sheet of size.x by size.z at the object's height
    Parts,        // the part list of `parts`, built into one mesh the first time it is drawn
};

// One simple solid of a part list, placed in the mesh's own space. A box may be bevelled
// (its edges cut at `bevel` metres) or tapered (its top face drawn in by `inset`, its front top
// edge lowered by `drop`: bonnets, windscreens, cabs); cylinders and tyres lie along `axis`.
struct MeshPart {
    enum Kind : std::uint8_t { Box, Cylinder, Tyre, Sphere };
    Kind kind = Box;
    Vec3 position;
    Vec3 size{1, 1, 1};  // full extents; a cylinder's or tyre's diameter and length
    Quat rotation;
    Color color;          // baked into the vertices; the draw's colour multiplies it
    float bevel = 0;      // Box: metres cut off each edge
    float insetX = 0, insetFront = 0, insetBack = 0;  // Box: metres the top face is drawn in
    float drop = 0;       // Box: metres the top front edge is lowered
    std::uint8_t axis = 0;  // Cylinder, Tyre: 0 x, 1 y, 2 z
    float hole = 0;       // Tyre: inner diameter as a share of the outer one
    std::uint8_t lugs = 0;  // Tyre: tread blocks around the rim (0: smooth)
    std::uint8_t sides = 16;  // Cylinder, Tyre, Sphere: segments around
};

// A mesh described as parts (a truck's body, a wheel, a coin). Shared by every object that
// shows it, so it is built once and drawn instanced.
struct PartMesh {
    std::vector<MeshPart> parts;
};

// A height grid with a surface kind per sample, so the ground can be drawn with grass, rock,
// sand, bare dirt and roads. Shared between scenes that use the same ground.
struct HeightfieldData {
    enum Surface : std::uint8_t { Grass, Rock, Sand, Road, Dirt };
    int samples = 0;     // per side
    float spacing = 1;   // metres between samples
    std::vector<float> heights;          // row-major, [j * samples + i], i along x
    std::vector<std::uint8_t> surfaces;  // same layout as heights
};

// A ground grid's data, worked out the first time something draws it: classing every sample of
// a large terrain costs milliseconds that a headless run, which draws nothing, never spends.
// Read on the main thread only, as every component is.
class HeightfieldSource {
public:
    using Maker = std::function<std::shared_ptr<const HeightfieldData>()>;
    explicit HeightfieldSource(Maker make) : make_(std::move(make)) {}

    const std::shared_ptr<const HeightfieldData>& data() const {
        if (make_) {
            data_ = make_();
            make_ = nullptr;
        }
        return data_;
    }

private:
    mutable Maker make_;
    mutable std::shared_ptr<const HeightfieldData> data_;
};

// Base of components that give an object's mesh its colour at run time (a truck's paint).
class MaterialColor : public Component {
public:
    Color color;
};

// Marks scrolled interface content: its children's layout rectangles show moved by how far
// the object's position is from its origin (x to the right, y upwards), as a scroll view's
// content moves under its viewport.
class ScrollContent : public Component {
    TH_COMPONENT(ScrollContent)
public:
    float originX = 0, originY = 0;
    // How far the player may drag it sideways: the range of the position's x (equal: fixed).
    float minX = 0, maxX = 0;
};

class MeshRenderer : public Component {
    TH_COMPONENT(MeshRenderer)
public:
    MeshShape shape = MeshShape::Box;
    Vec3 size{1, 1, 1};
    Vec3 offset;    // centre in the object's space
    Quat rotation;  // extra rotation in the object's space (a wheel lies on its side)
    Color color;    // used unless the object carries a MaterialColor
    float emission = 0;  // self-lit strength: lamp bulbs and headlights glow (and bloom) at night
    // Below 1 the mesh is see-through (a ghost): drawn after everything solid, blended over it,
    // hidden behind nearer solids but hiding nothing itself, and casting no shadow.
    float opacity = 1;
    float spinDegreesPerSecond = 0;  // turns about local Y on scaled time (coins)
    bool castsShadow = true;
    bool detail = false;  // a prop: drawn only within the quality preset's prop distance
    std::shared_ptr<const HeightfieldSource> heightfield;  // for MeshShape::Heightfield
    std::shared_ptr<const PartMesh> parts;  // for MeshShape::Parts (size scales it)
};

// Dust and spray where an object meets the ground or the water (a truck's wheel): the desktop
// renderer watches where the object is each frame, looks at the ground's surface under it and
// the water line, and throws up dust from bare ground and a splash in water as it moves.
class GroundSpray : public Component {
    TH_COMPONENT(GroundSpray)
public:
    float radius = 0.4f;  // how far below its centre the object touches the ground (a wheel's radius)
    float amount = 1;     // scales how much it throws up
};

// A short burst of sparks at the object: the renderer throws `count` of them each time
// `bursts` counts up (a pick-up being taken).
class ParticleBurst : public Component {
    TH_COMPONENT(ParticleBurst)
public:
    int bursts = 0;
    int count = 24;
    Color color{1.0f, 0.85f, 0.3f, 1};
    float speed = 4;  // metres a second, outwards
};

}  // namespace th
