// Holds the target of the scene's light-shaft effects (the main camera by default).
#pragma once

#include <string>
#include <vector>

#include "engine/describe.h"

namespace th {

// A light-shaft effect: rays drawn from a light towards a target. State only; the desktop
// renderer draws it.
class LightShaft : public Component {
    TH_COMPONENT(LightShaft)
public:
    ObjectRef target;
};

class LightManager : public Behaviour {
    TH_BEHAVIOUR(LightManager)
public:
    static void describe(TypeBuilder<LightManager>& b) {
        b.field("target", &LightManager::target)
            .field("lighShaft", &LightManager::lighShaft)
            .op("SetTarget", &LightManager::setTargetAt);
    }

    ObjectRef target;
    std::vector<Ref<LightShaft>> lighShaft;

    // Points every light shaft at target.
    void SetTarget(SceneObject* target);

    void onStart() override;

private:
    void setTargetAt(const std::string& path);
};

}  // namespace th
