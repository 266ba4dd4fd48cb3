// Records the player's truck at every physics step of a run; at the finish, the recording
// replaces the ghost of this level and truck when the run beats it by the best-time rule.
#pragma once

#include <memory>

#include "engine/describe.h"
#include "level/ghost_file.h"

namespace th {
class VehicleController;
}

namespace th {

class GhostRecorder : public Behaviour {
    TH_BEHAVIOUR(GhostRecorder)
   public:
    static void describe(TypeBuilder<GhostRecorder>& b);

    static Ref<GhostRecorder> instance;

    // Frames recorded in this run so far (read only).
    int frames = 0;
    // False once the run has finished (or the recording outgrew the file's frame bound).
    bool recording = true;

    // The run's time, from the level manager, ends the recording; the ghost store keeps it when
    // it beats the stored ghost of this level and truck (the finish calls it).
    void RunFinished(float runSeconds);

    void onStart() override;
    void onFixedUpdate() override;

   private:
    GhostRun run_;
    ObjectRef truck_;  // the player's truck, found once it is spawned
    Ref<VehicleController> vehicle_;
};

}  // namespace th
