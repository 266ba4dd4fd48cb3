// The frame-rate read-out: smoothing, label text and layout.
#include "progress/fps_display.h"

#include <cstdio>

#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "progress/keys.h"

namespace th {

std::string FPSDisplay::labelText(float deltaTime) {
    const float fps = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms (%.0f fps)", double(deltaTime * 1000.0f), double(fps));
    return text;
}

Rect FPSDisplay::labelRect(int screenWidth, int screenHeight) {
    return {0, 0, float(screenWidth), float(screenHeight * 2 / 100)};
}

int FPSDisplay::fontSize(int screenHeight) { return screenHeight * 2 / 60; }

void FPSDisplay::onCreate() { setEnabled(keys::isOn(prefs().getInt(keys::ShowFPS.name))); }

void FPSDisplay::onUpdate() {
    // Real frame time: the read-out measures frames, also while the game is paused (time scale 0)
    // or its time stands still.
    const float frame = float(nanosToSeconds(clock().realDelta()));
    deltaTime += (frame - deltaTime) * 0.1f;
}

void FPSDisplay::onGui() {
    ImmediateGui& gui = runtime().gui();
    gui.label(labelRect(gui.screenWidth, gui.screenHeight), labelText(deltaTime), Color{0, 0, 0, 1},
              float(fontSize(gui.screenHeight)), TextAnchor::UpperCenter);
}

}  // namespace th
