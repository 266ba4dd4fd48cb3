// The level's display settings, applied from the store at scene start as in the menu: ambient
// sound, overlay, view distance and bloom on every camera of the rig, and the frame-rate read-out.
#include "content/level/level_scene_parts.h"
#include "content/ui/ui_builder.h"
#include "engine/media.h"
#include "progress/effect_loader.h"
#include "progress/fps_display.h"
#include "progress/settings_loader.h"

namespace th::content::level {
namespace {

// Bloom on a camera object, switched by the stored flag when the camera starts.
void addBloom(SceneObject& cameraObject) {
    cameraObject.add<ImageEffect>().effect = "Bloom";
    cameraObject.add<EffectLoader>();
}

}  // namespace

void buildDisplay(SceneObject& display, SceneObject& rig, bool night) {
    auto& ambient = display.createChild("AmbientSound").add<AudioSource>();
    ambient.clip = night ? "night_ambience" : "level_ambience";
    ambient.loop = true;
    ambient.volume = 0.45f;  // a bed under the engine and the game's own sounds

    auto& settings = display.add<SettingsLoader>();
    settings.AmbiantSound = ambient.ref<AudioSource>();
    settings.overlay = ui::panel(display, "Overlay").ref();
    display.createChild("FPS").add<FPSDisplay>();

    // The chase camera is the level camera the loader configures with the rest. The bonnet and
    // free cameras carry a loader of their own for their far distance, so the stored view
    // distance holds whichever camera the player switches to.
    for (const auto& child : rig.children()) {
        Camera* camera = child->get<Camera>();
        if (!camera) continue;
        addBloom(*child);
        if (child->name() == "Main Camera")
            settings.mainCamera = camera->ref<Camera>();
        else
            child->add<SettingsLoader>().mainCamera = camera->ref<Camera>();
    }
}

}  // namespace th::content::level
