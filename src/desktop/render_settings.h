// What the display settings ask of the renderer: render height, quality preset, fog, bloom.
// Read each frame from the store keys the settings menu writes and the camera's effect.
#pragma once

#include <string_view>

namespace th {
class PrefsStore;
}

namespace th::desktop {

// A quality level's costs. The settings menu's levels are 0 (Low), 1 (Medium) and 2 (High);
// higher levels use the highest preset.
struct QualityPreset {
    std::string_view name;
    int shadowMapSize;
    int shadowTaps;        // filtered shadow-map samples per pixel: 1, 4 or 8 (a wider soft edge)
    bool wideShadowEdge;   // four samples on a rotated grid: an edge about as wide as eight give
    float shadowDistance;  // metres of the view the shadow map covers
    int msaaSamples;       // 0: no multisampling
    bool smoothEdges;      // an edge-smoothing pass over the finished picture
    int groundDetail;      // detail texture layers on the ground: 1 fine grain, 2 also wide patches
    float propDistance;    // metres within which scenery props are drawn
    // Whether the scenery (trees, rocks, fences) casts shadows. Without, only the rest (the
    // trucks) casts one, onto the ground only, and a pixel reads the shadow map only where such
    // a shadow can fall: the dearest read of a pixel's shading is gone from most of the screen.
    bool sceneryShadows;
};
const QualityPreset& qualityPreset(int level);

struct RenderSettings {
    int renderHeight = 720;  // the picture's height before it is scaled to the window
    QualityPreset quality = qualityPreset(0);
    bool fog = false;
    // The window's size, in pixels.
    int windowWidth = 1280, windowHeight = 720;
};

// Reads "Resolution" (506, 720 or 1080; any other value or none: the window's height, at most
// 1080), "Quality" and "Fog" (3 is on).
RenderSettings readRenderSettings(const PrefsStore& prefs, int windowWidth, int windowHeight);

}  // namespace th::desktop
