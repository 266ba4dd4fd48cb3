// The HUD's time gap to the ghost of the best run: how much sooner ("-1.4 s", green) or later
// ("+2.0 s", red) the truck reached its distance along the level's route than the ghost did.
// Shown only while a ghost is loaded and shown. The ghost's route distance is worked out once per
// frame of the recording when it loads; each frame then costs one projection of the truck and one
// binary search, and the text is formatted only when the shown tenth of a second changes.
#pragma once

#include <climits>
#include <vector>

#include "content/level/route_search.h"
#include "engine/describe.h"
#include "engine/widgets.h"
#include "kit/vehicle_controller.h"
#include "level/ghost_playback.h"

namespace th::content {

struct LevelPlan;

class GhostGap : public Behaviour {
    TH_BEHAVIOUR(GhostGap)
   public:
    static void describe(TypeBuilder<GhostGap>& b) {
        b.field("playback", &GhostGap::playback)
            .field("text", &GhostGap::text)
            .field("gapSeconds", &GhostGap::gapSeconds)
            .field("along", &GhostGap::along);
    }

    static constexpr Color kAhead{0.35f, 0.95f, 0.45f, 1};
    static constexpr Color kBehind{1.0f, 0.38f, 0.32f, 1};
    static constexpr Color kLevel{1, 1, 1, 1};  // neither ahead nor behind, to the tenth

    Ref<GhostPlayback> playback;
    Ref<Text> text;  // its object is shown only while the ghost is
    // Read only: the truck's time less the ghost's at the same distance (negative: ahead), and
    // the truck's distance along the route in metres.
    float gapSeconds = 0;
    float along = 0;

    // The route distance of each frame of a run, never falling: backing up loses no ground made.
    static std::vector<float> framesAlong(const LevelPlan& plan, const GhostRun& run);
    // Seconds after its start at which a run whose frames reached `framesAlong` (one per
    // `stepSeconds`) first reached `distance`, between the frames around it; its last frame's time
    // when it never got that far.
    static float secondsToReach(const std::vector<float>& framesAlong, float stepSeconds, float distance);
    // The same, with cursor the answer's frame of the last call (0 at first): asked every frame
    // for a distance a little farther on, it is found a step or two from there.
    static float secondsToReach(const std::vector<float>& framesAlong, float stepSeconds, float distance,
                                std::size_t& cursor);

    void onStart() override;
    void onLateUpdate() override;

   private:
    void show(bool shown);
    void showGap(float seconds);

    const LevelPlan* plan_ = nullptr;
    const GhostRun* prepared_ = nullptr;  // the run framesAlong_ was worked out for
    std::vector<float> framesAlong_;
    std::size_t reachCursor_ = 0;
    RouteSearch search_;
    Ref<VehicleController> truck_;
    bool shown_ = false;    // the text's object starts inactive
    bool arrived_ = false;  // the truck reached the ghost's last distance: the gap holds
    int shownTenths_ = INT_MIN;
};

}  // namespace th::content
