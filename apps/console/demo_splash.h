// The demo's first scene behaviour: shows the title for a moment, then loads the demo scene.
#pragma once

#include "engine/describe.h"
#include "engine/runtime.h"

namespace th::console {

class DemoSplash : public Behaviour {
    TH_BEHAVIOUR(DemoSplash)
public:
    static void describe(TypeBuilder<DemoSplash>& b) {
        b.field("delay", &DemoSplash::delay).op("Continue", &DemoSplash::Continue);
    }

    float delay = 1.0f;  // scaled seconds on screen

    void onStart() override { invoke("Continue", delay); }
    void Continue() { runtime().loadScene("Demo"); }
};

}  // namespace th::console
