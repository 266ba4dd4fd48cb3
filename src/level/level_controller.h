// The level scene's controller: brings the stored level to life and holds the result panels.
#pragma once

#include <vector>

#include "engine/describe.h"
#include "engine/widgets.h"

namespace th {

class LevelController : public Behaviour {
    TH_BEHAVIOUR(LevelController)
   public:
    static void describe(TypeBuilder<LevelController>& b);

    // The enabled level controller; triggers, driving input and the pause menu reach it here.
    static Ref<LevelController> instance;

    // Entry n - 1 is level n, inactive as authored.
    std::vector<ObjectRef> Levelobj;
    ObjectRef levelcompletepage;
    ObjectRef levelfailpage;
    // Running time during the run.
    Ref<Text> timerText;

    void onEnable() override;

    // The run has reached its end state: the finish (or a final fail) set the finish area's
    // Entered, or a result panel is up (a given-up resume offer, an ended countdown). From then
    // on nothing else opens over the result: no out-of-fuel panel, no pause.
    static bool runEnded();
    // The level-complete or level-fail panel of the registered controller is up.
    static bool resultShown();
};

}  // namespace th
