// Activating the stored level when the level controller is enabled.
#include "level/level_controller.h"

#include "ads/ad_calls.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "level/finish_trigger.h"
#include "progress/keys.h"

namespace th {

// Switches on the stored level's content and answers whether the run is over. onEnable registers
// the controller in instance, and the static queries read the result panels through it, so before
// that resultShown reports false.
Ref<LevelController> LevelController::instance;

void LevelController::describe(TypeBuilder<LevelController>& b) {
    b.field("Levelobj", &LevelController::Levelobj)
        .field("levelcompletepage", &LevelController::levelcompletepage)
        .field("levelfailpage", &LevelController::levelfailpage)
        .field("timerText", &LevelController::timerText)
        .staticField("instance", &instance)
        .statics([] { instance = {}; });
}

void LevelController::onEnable() {
    // Registered before the content is activated, so behaviours waking up in it can already reach
    // this controller.
    instance = ref<LevelController>();
    const int level = prefs().getInt(keys::LevelID.name);
    // Level 1 maps to entry 0. The lower bound is tested first, so zero or a negative level never
    // reaches the unsigned conversion.
    if (level >= 1 && std::size_t(level) <= Levelobj.size()) {
        if (SceneObject* content = Levelobj[std::size_t(level - 1)].get()) content->setActive(true);
    } else {
        Log::info("LevelController: no level object for level " + std::to_string(level));
    }
    ads::loadads();
}

bool LevelController::runEnded() {
    // Entered is checked first because it can be set before a result panel is visible.
    if (const FinishTrigger* finish = FinishTrigger::instance.get(); finish && finish->Entered) return true;
    return resultShown();
}

bool LevelController::resultShown() {
    const LevelController* lc = instance.get();
    if (!lc) return false;
    const SceneObject* complete = lc->levelcompletepage.get();
    const SceneObject* fail = lc->levelfailpage.get();
    return (complete && complete->activeSelf()) || (fail && fail->activeSelf());
}

}  // namespace th
