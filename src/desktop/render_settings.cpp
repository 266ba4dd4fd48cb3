// Quality presets and the display settings read from the store.
#include "desktop/render_settings.h"

#include <algorithm>

#include "engine/prefs_store.h"

namespace th::desktop {

const QualityPreset& qualityPreset(int level) {
    static const QualityPreset presets[] = {
        // Multisampling is shaded per sample in software; the edge pass costs one full-screen
        // pass instead.
        {"Low", 512, 1, false, 35.0f, 0, false, 1, 150.0f, false},
        {"Medium", 2048, 4, false, 70.0f, 0, true, 2, 300.0f, true},
        // Four shadow reads where eight were: they are the dearest part of a pixel's shading.
        {"High", 2048, 4, true, 90.0f, 0, true, 2, 600.0f, true},
    };
    return presets[std::clamp(level, 0, 2)];
}

RenderSettings readRenderSettings(const PrefsStore& prefs, int windowWidth, int windowHeight) {
    RenderSettings s;
    s.windowWidth = std::max(1, windowWidth);
    s.windowHeight = std::max(1, windowHeight);
    const int stored = prefs.getInt("Resolution");
    s.renderHeight = (stored == 506 || stored == 720 || stored == 1080) ? stored : std::min(s.windowHeight, 1080);
    s.quality = qualityPreset(prefs.getInt("Quality"));
    s.fog = prefs.getInt("Fog") == 3;
    return s;
}

}  // namespace th::desktop
