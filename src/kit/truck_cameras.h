// Cameras that follow the truck, moved in the late-update moment after the truck has moved.
// The target is wired, or else the object tagged "Player" (found again after a respawn).
#pragma once

#include "engine/describe.h"

namespace th {

// Behind and above the truck, turning with it smoothly. With followRotation off it keeps its
// own heading (the free camera, turned by dragging) and only follows the truck's position.
class ChaseCamera : public Behaviour {
    TH_BEHAVIOUR(ChaseCamera)
   public:
    static void describe(TypeBuilder<ChaseCamera>& b) {
        b.field("target", &ChaseCamera::target)
            .field("distance", &ChaseCamera::distance)
            .field("height", &ChaseCamera::height)
            .field("lookHeight", &ChaseCamera::lookHeight)
            .field("damping", &ChaseCamera::damping)
            .field("followRotation", &ChaseCamera::followRotation);
    }

    ObjectRef target;
    float distance = 8.0f;
    float height = 3.2f;
    float lookHeight = 1.2f;  // aim point above the truck's origin
    float damping = 5.0f;     // 1/s; 0 snaps
    bool followRotation = true;

    void onEnable() override { snap_ = true; }
    void onLateUpdate() override;

   private:
    bool snap_ = true;
};

// Fixed to the truck at an offset in its frame (the bonnet view).
class MountedCamera : public Behaviour {
    TH_BEHAVIOUR(MountedCamera)
   public:
    static void describe(TypeBuilder<MountedCamera>& b) {
        b.field("target", &MountedCamera::target).field("offset", &MountedCamera::offset);
    }

    ObjectRef target;
    Vec3 offset{0, 1.3f, 1.2f};

    void onLateUpdate() override;
};

}  // namespace th
