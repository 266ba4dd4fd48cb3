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
};

}  // namespace th
