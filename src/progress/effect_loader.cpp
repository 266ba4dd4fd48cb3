// Finding and switching an object's bloom effect.
#include "progress/effect_loader.h"

#include "engine/prefs_store.h"
#include "progress/keys.h"

namespace th {

// Finds the first image effect named "Bloom" among an object's components and, when the behaviour
// starts, sets its enabled state from the stored flag; without such an effect nothing happens.
ImageEffect* bloomEffectOf(SceneObject& object) {
    for (const auto& component : object.components())
        if (auto* effect = dynamic_cast<ImageEffect*>(component.get()); effect && effect->effect == "Bloom") return effect;
    return nullptr;
}

void EffectLoader::onStart() {
    if (ImageEffect* bloom = bloomEffectOf(object())) bloom->enabled = keys::isOn(prefs().getInt(keys::Bloom.name));
}

}  // namespace th
