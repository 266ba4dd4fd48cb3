// Showing and following the level-complete panel's "Next level" button.
#include "content/level/next_level_offer.h"

#include "engine/log.h"
#include "engine/prefs_store.h"
#include "level/level_controller.h"
#include "level/pause.h"
#include "progress/keys.h"

namespace th::content {

// Gates the step to the following level on one test, made when the component is enabled and again
// on the press. Levels count from 1: with 10 levels, a stored 9 passes once the unlocked value
// reaches 10, while a stored 10 has none after it. Without a controller the count is 0, so the
// test fails.
bool NextLevelOffer::nextIsOpen() const {
    const LevelController* lc = LevelController::instance.get();
    const int levelCount = lc ? int(lc->Levelobj.size()) : 0;
    const int level = prefs().getInt(keys::LevelID.name);
    return level >= 1 && level < levelCount && prefs().getInt(keys::Levelsunlocked.name) >= level + 1;
}

void NextLevelOffer::onEnable() {
    if (SceneObject* button = nextButton.get()) button->setActive(nextIsOpen());
}

void NextLevelOffer::PlayNext() {
    if (!nextIsOpen()) {
        Log::warning("NextLevelOffer: the next level is not open");
        return;
    }
    Pause* leave = pause.get();
    if (!leave) return;
    // Moved on only after a Pause is known to be there; without one the stored level stays
    // unchanged.
    prefs().setInt(keys::LevelID.name, prefs().getInt(keys::LevelID.name) + 1);
    leave->Retry();
}

}  // namespace th::content
