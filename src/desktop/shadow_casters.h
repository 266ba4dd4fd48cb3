// What the kept shadow map needs to know from frame to frame, with no GL: where the map sits
// (the sun's view, fitted to the camera's and kept while the camera stays inside it) and which
// casters stand still (drawn once into the kept depth) or move (drawn every frame over it).
#pragma once

#include <cstdint>
#include <unordered_map>

#include "desktop/gl_math.h"

namespace th::desktop {

// The sun's orthographic view around the part of the camera's view that shows shadows. The
// map covers a sphere around that slice of the view frustum, grown by a margin, and stays put
// while the slice's own sphere stays inside it; when it moves it moves in whole texels, so a
// shadow edge never crawls over the ground.
class ShadowPlacement {
public:
    struct View {
        Vec3 eye, forward;
        float fovY, aspect, distance;  // degrees; metres of the view that show shadows
        Vec3 toSun;
        int mapSize;
    };
    // The part of the map's width (on each side) the camera's sphere may wander before the map
    // is placed again.
    static constexpr float kMargin = 0.2f;

    // This frame's placement; true when it differs from the last frame's (the kept depth is
    // then out of date).
    bool update(const View& view);
    const Mat4& lightViewProjection() const { return lightViewProjection_; }
    // The depth bias that keeps the same world distance the unkept map had with `unkeptBias`:
    // the kept map spans a deeper box, so one unit of its depth is more metres.
    float depthBias(float unkeptBias) const { return unkeptBias * unkeptDepthRange_ / depthRange_; }
    // The texel rectangle (x0, y0 inclusive, x1, y1 exclusive) a world box covers, one texel
    // wider each way for the filter; empty (x0 >= x1) when it is off the map.
    struct Rect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
    };
    Rect texelsOf(Vec3 min, Vec3 max) const;

private:
    bool placed_ = false;
    Vec3 toSun_;
    int mapSize_ = 0;
    float distance_ = 0, radius_ = 0;
    Vec3 centre_;  // in the sun's view
    Mat4 lightViewProjection_;
    float depthRange_ = 1, unkeptDepthRange_ = 1;
};

// Sorts the shadow casters of each frame into those the kept depth holds and those to draw
// again. A caster is known by its renderer; it may join the kept depth once it has kept its
// mesh and place for `kStillFrames` frames, and the kept depth is out of date as soon as one
// caster in it moves, changes its mesh or is gone.
class ShadowCasterTracker {
public:
    static constexpr int kStillFrames = 30;

    void beginFrame() { ++frame_; }
    // One caster this frame; true when the kept depth holds it as it stands.
    bool isKept(const void* source, const void* mesh, const Mat4& model);
    // After every caster of the frame: true when the kept depth must be drawn again (a caster
    // in it moved or is gone). Forgets the casters not seen this frame.
    bool endFrame();
    // The kept depth is being drawn again: call before the casters are marked.
    void clearKept();
    // Whether a caster may join the kept depth (still long enough); mark it if it is drawn in.
    bool isStill(const void* source) const;
    void markKept(const void* source);

private:
    struct Caster {
        const void* mesh = nullptr;
        Mat4 model;
        int stillFrames = 0;
        std::uint64_t seen = 0;
        bool kept = false;
    };
    std::unordered_map<const void*, Caster> casters_;
    std::uint64_t frame_ = 0;
    bool stale_ = false;
};

}  // namespace th::desktop
