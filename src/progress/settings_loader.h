// Applies the stored display settings when a scene starts: ambient sound, overlay, view
// distance and bloom.
#pragma once

#include "engine/describe.h"
#include "engine/media.h"

namespace th {

class SettingsLoader : public Behaviour {
    TH_BEHAVIOUR(SettingsLoader)
public:
    static void describe(TypeBuilder<SettingsLoader>& b) {
        b.field("AmbiantSound", &SettingsLoader::AmbiantSound)
            .field("overlay", &SettingsLoader::overlay)
            .field("mainCamera", &SettingsLoader::mainCamera);
    }

    Ref<AudioSource> AmbiantSound;
    ObjectRef overlay;
    // When not wired, the camera of the object tagged "MainCamera" is taken.
    Ref<Camera> mainCamera;

    void onStart() override { startRoutine(apply()); }

private:
    Routine apply();
};

}  // namespace th
