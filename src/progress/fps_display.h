// The frame-rate read-out: a smoothed frame time drawn as a label over the top of the screen.
#pragma once

#include <string>

#include "engine/describe.h"
#include "engine/immediate_gui.h"

namespace th {

class FPSDisplay : public Behaviour {
    TH_BEHAVIOUR(FPSDisplay)
public:
    static void describe(TypeBuilder<FPSDisplay>& b) { b.field("deltaTime", &FPSDisplay::deltaTime); }

    // Smoothed unscaled frame time in seconds.
    float deltaTime = 0;

    // "16.7 ms (60 fps)" for a smoothed frame time of 1/60 s.
    static std::string labelText(float deltaTime);
    // The label's rectangle and font size for a screen (integer divisions, as the layout wants).
    static Rect labelRect(int screenWidth, int screenHeight);
    static int fontSize(int screenHeight);

    void onCreate() override;
    void onUpdate() override;
    void onGui() override;
};

}  // namespace th
