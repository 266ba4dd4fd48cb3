// Turns its object every frame so that its forward axis points at a target.
#pragma once

#include "engine/describe.h"

namespace th {

class LookAt : public Behaviour {
    TH_BEHAVIOUR(LookAt)
public:
    static void describe(TypeBuilder<LookAt>& b) { b.field("target", &LookAt::target); }

    // May be left empty: then the object keeps its rotation.
    ObjectRef target;

    // Rotation whose forward axis is direction, with the world's up as up.
    static Quat lookRotation(Vec3 direction);

    void onUpdate() override;
};

}  // namespace th
