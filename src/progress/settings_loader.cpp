// Applying the stored display settings at scene start, bloom at the end of the first frame.
#include "progress/settings_loader.h"

#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "progress/effect_loader.h"
#include "progress/keys.h"

namespace th {

namespace {
// Runs as one routine from onStart that pushes stored preferences into scene objects; a wired
// camera wins over the tagged one, and a missing object skips only its own setting.
Ref<Camera> sceneMainCamera(Runtime& runtime) {
    SceneObject* object = runtime.findWithTag("MainCamera");
    Camera* camera = object ? object->get<Camera>() : nullptr;
    return camera ? camera->ref<Camera>() : Ref<Camera>();
}
}  // namespace

Routine SettingsLoader::apply() {
    if (!mainCamera) mainCamera = sceneMainCamera(runtime());
    if (AudioSource* sound = AmbiantSound.get()) {
        if (keys::isOn(prefs().getInt(keys::AmbientSound.name))) sound->play();
        else sound->stop();
    }
    // The overlay is only ever hidden here; with the setting on, it keeps the state it already
    // has.
    if (!keys::isOn(prefs().getInt(keys::Overlay.name))) {
        if (SceneObject* cover = overlay.get()) cover->setActive(false);
    }
    if (Camera* camera = mainCamera.get()) camera->farClipPlane = prefs().getFloat(keys::ViewDistance.name);
    co_await EndOfFrame{};
    // The reference is resolved again because the camera may have gone during the wait.
    if (Camera* camera = mainCamera.get()) {
        if (ImageEffect* bloom = bloomEffectOf(camera->object()))
            bloom->enabled = keys::isOn(prefs().getInt(keys::Bloom.name));
    }
}

}  // namespace th
