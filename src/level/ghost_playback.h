// Shows the ghost of this level and truck: its object follows the recorded best run, pose by
// pose on the run's clock. The window draws the object translucent; nothing collides with it.
#pragma once

#include <memory>
#include <vector>

#include "engine/describe.h"
#include "level/ghost_file.h"

namespace th {

// Where a wheel sits on its truck for a recorded wheel state, as the simulation places it: below
// its suspension top by the suspension's length, steered about the truck's up axis and turned
// about its axle.
struct WheelPose {
    Vec3 position;
    Quat rotation;
};
WheelPose wheelPoseOf(Vec3 suspensionTop, const GhostWheel& state);

class GhostPlayback : public Behaviour {
    TH_BEHAVIOUR(GhostPlayback)
   public:
    static void describe(TypeBuilder<GhostPlayback>& b);

    static Ref<GhostPlayback> instance;

    // The visual ghost truck (a child), shown only while a ghost is loaded and not switched off.
    ObjectRef body;
    // The ghost truck's wheels (front left, front right, rear left, rear right), children of
    // `body`: turned, steered and sprung as recorded.
    std::vector<ObjectRef> wheels;
    // True once a ghost of this level and truck was read (read only).
    bool loaded = false;
    // The ghost's run time in seconds and its frame count (read only).
    float runSeconds = 0;
    int frames = 0;

    // Seconds the ghost has been driving; it waits at the finish after its run time.
    float ghostSeconds() const;
    const GhostRun* ghost() const { return ghost_.get(); }

    void onStart() override;
    void onUpdate() override;

   private:
    void place();
    std::shared_ptr<const GhostRun> ghost_;
    std::vector<Vec3> suspensionTops_;  // of the ghost's truck, in the order of `wheels`
    GhostFrame pose_;                   // this frame's pose, kept so that no frame allocates
    float startTime_ = 0;
};

}  // namespace th
