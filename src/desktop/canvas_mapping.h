// The 1920x1080 reference canvas fitted into the window: one uniform scale, centred, so text
// and buttons keep their shape at any window size.
#pragma once

#include <algorithm>

namespace th::desktop {

struct CanvasMapping {
    static constexpr float kWidth = 1920, kHeight = 1080;
    float scale = 1, offsetX = 0, offsetY = 0;

    static CanvasMapping fit(int windowWidth, int windowHeight) {
        CanvasMapping m;
        m.scale = std::min(float(windowWidth) / kWidth, float(windowHeight) / kHeight);
        m.offsetX = (float(windowWidth) - kWidth * m.scale) * 0.5f;
        m.offsetY = (float(windowHeight) - kHeight * m.scale) * 0.5f;
        return m;
    }
    float toWindowX(float x) const { return offsetX + x * scale; }
    float toWindowY(float y) const { return offsetY + y * scale; }
    float toCanvasX(float x) const { return (x - offsetX) / scale; }
    float toCanvasY(float y) const { return (y - offsetY) / scale; }
};

}  // namespace th::desktop
