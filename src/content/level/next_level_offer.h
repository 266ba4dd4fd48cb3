// The level-complete panel's way on: its "Next level" button is shown when the panel opens and
// the level after this one exists (the level controller has it) and is open, and pressing it plays that level with the same
// truck (the stored level moves on by one and the level scene starts again).
#pragma once

#include "engine/describe.h"
#include "level/pause.h"

namespace th::content {

class NextLevelOffer : public Behaviour {
    TH_BEHAVIOUR(NextLevelOffer)
public:
    static void describe(TypeBuilder<NextLevelOffer>& b) {
        b.field("nextButton", &NextLevelOffer::nextButton)
            .field("pause", &NextLevelOffer::pause)
            .op("PlayNext", &NextLevelOffer::PlayNext);
    }

    ObjectRef nextButton;
    Ref<Pause> pause;  // leaves the run as its retry does

    // Shows the button exactly when the next level can be played.
    void onEnable() override;
    void PlayNext();

private:
    bool nextIsOpen() const;
};

}  // namespace th::content
