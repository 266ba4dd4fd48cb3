// The horn: a looping horn sound while held, a short release sound when let go.
//
// Two audio sources rather than one source with two clips: a single source that is still
// playing its release sound would block the next horn-on ("unless it is playing").
#pragma once

#include "engine/describe.h"
#include "engine/media.h"

namespace th {

class Horn : public Behaviour {
    TH_BEHAVIOUR(Horn)
   public:
    static void describe(TypeBuilder<Horn>& b) {
        b.field("hornSound", &Horn::hornSound)
            .field("releaseSound", &Horn::releaseSound)
            .op("HornOn", &Horn::HornOn)
            .op("HornOff", &Horn::HornOff);
    }

    // Made as children "HornSound" and "HornRelease" at creation when not wired.
    Ref<AudioSource> hornSound;
    Ref<AudioSource> releaseSound;

    // Starts the horn sound unless it is already playing.
    void HornOn();
    // Stops the horn sound and plays the release sound.
    void HornOff();

    void onCreate() override;
};

}  // namespace th
