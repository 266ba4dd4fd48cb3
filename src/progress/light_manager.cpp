// Light-shaft target holder.
#include "progress/light_manager.h"

#include "progress/object_path.h"

namespace th {

// Records the main camera as target at start, and on SetTarget, called directly or with an object
// path, points each listed shaft that still exists at the given object; null clears their targets.
void LightManager::onStart() {
    SceneObject* camera = runtime().findByName("Main Camera");
    target = camera ? camera->ref() : ObjectRef();
}

void LightManager::SetTarget(SceneObject* newTarget) {
    const ObjectRef to = newTarget ? newTarget->ref() : ObjectRef();
    for (const Ref<LightShaft>& shaft : lighShaft)
        if (LightShaft* effect = shaft.get()) effect->target = to;
}

void LightManager::setTargetAt(const std::string& path) {
    SetTarget(objectAtPath(runtime(), path, "LightManager.SetTarget"));
}

}  // namespace th
