// Switches the bloom image effect on its own object by the stored "Bloom" flag.
#pragma once

#include "engine/describe.h"
#include "engine/media.h"

namespace th {

// The bloom effect among an object's image effects, or nullptr.
ImageEffect* bloomEffectOf(SceneObject& object);

class EffectLoader : public Behaviour {
    TH_BEHAVIOUR(EffectLoader)
public:
    void onStart() override;
};

}  // namespace th
