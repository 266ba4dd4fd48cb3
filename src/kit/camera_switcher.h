// Switches between the truck's cameras (chase, bonnet, free): one child camera active at a time.
#pragma once

#include <vector>

#include "engine/describe.h"

namespace th {

class CameraSwitcher : public Behaviour {
    TH_BEHAVIOUR(CameraSwitcher)
   public:
    static void describe(TypeBuilder<CameraSwitcher>& b) {
        b.field("cameras", &CameraSwitcher::cameras)
            .field("index", &CameraSwitcher::index)
            .op("Next", &CameraSwitcher::Next);
    }

    std::vector<ObjectRef> cameras;  // camera objects, in switching order
    int index = 0;                   // the active one

    // The next camera; after the last one, the first.
    void Next();
    // Activates cameras[index] and deactivates the others (an index out of range becomes 0).
    void apply();

    void onEnable() override { apply(); }
};

}  // namespace th
