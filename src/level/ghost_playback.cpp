// The ghost of the best run (see ghost_playback.h).
#include "level/ghost_playback.h"

#include <algorithm>

#include "engine/game_clock.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "kit/truck_catalog.h"
#include "level/ghost_store.h"
#include "progress/keys.h"

namespace th {

// Replays a stored run on this object. Starting hides the body and, unless ghosts are switched off
// or no store is registered, asks the store for the run of the selected level and truck. The
// answer comes later through a callback, which keeps the run, collects the truck's suspension tops
// and shows the body. From then on updates sample the run at the scaled time since the start and
// pose the object and, when frames are drawn, its wheels; before that ghost_ is null and they do
// nothing.
Ref<GhostPlayback> GhostPlayback::instance;

WheelPose wheelPoseOf(Vec3 suspensionTop, const GhostWheel& state) {
    constexpr float kDegrees = 180.0f / kPi;
    // A suspension top at height 0.5 with a suspension length of 0.3 puts the wheel at 0.2. The
    // recorded angles are radians and are converted to degrees here.
    return {suspensionTop - Vec3{0, state.suspension, 0},
            Quat::axisAngle({0, 1, 0}, state.steer * kDegrees) * Quat::axisAngle({1, 0, 0}, state.spin * kDegrees)};
}

void GhostPlayback::describe(TypeBuilder<GhostPlayback>& b) {
    b.field("body", &GhostPlayback::body)
        .field("wheels", &GhostPlayback::wheels)
        .field("loaded", &GhostPlayback::loaded)
        .field("runSeconds", &GhostPlayback::runSeconds)
        .field("frames", &GhostPlayback::frames)
        .staticField("instance", &instance)
        .statics([] { instance = {}; });
}

void GhostPlayback::onStart() {
    instance = ref<GhostPlayback>();
    // Taken before the load is queued, so a ghost that arrives late joins the run where it should
    // be by now instead of starting behind.
    startTime_ = float(nanosToSeconds(clock().scaledNow()));
    if (SceneObject* shown = body.get()) shown->setActive(false);
    GhostStore* store = runtime().services().find<GhostStore>();
    if (!store || keys::isOn(prefs().getInt(keys::GhostOff.name))) return;
    const int level = prefs().getInt(keys::LevelID.name);
    const int truck = prefs().getInt(keys::TruckID.name);
    // The callback may run after this object is gone, so it holds a Ref and checks it rather than
    // capturing this.
    Ref<GhostPlayback> self = ref<GhostPlayback>();
    store->load(level, truck, runtime().mainThread(), [self](std::shared_ptr<const GhostRun> run) {
        GhostPlayback* playback = self.get();
        if (!playback || !run) return;
        playback->ghost_ = std::move(run);
        playback->loaded = true;
        playback->runSeconds = float(playback->ghost_->runMillis) / 1000.0f;
        playback->frames = int(playback->ghost_->frames.size());
        const auto& trucks = truckCatalog().trucks;
        // The cast turns a negative truck number into a huge one, so this single test rejects both
        // ends. The tops then stay empty and only the body moves.
        if (std::size_t(playback->ghost_->truck) < trucks.size())
            for (const auto& wheel : trucks[std::size_t(playback->ghost_->truck)].vehicleSetup().wheels)
                playback->suspensionTops_.push_back(wheel.connection);
        if (SceneObject* shown = playback->body.get()) shown->setActive(true);
        // Posed at once, so the body is not left at its old place until the next update.
        playback->place();
    });
}

float GhostPlayback::ghostSeconds() const { return float(nanosToSeconds(clock().scaledNow())) - startTime_; }

void GhostPlayback::onUpdate() {
    if (ghost_) place();
}

void GhostPlayback::place() {
    ghost_->poseAt(ghostSeconds(), pose_);
    const GhostFrame& pose = pose_;
    object().transform().setPositionAndRotation(pose.position, pose.rotation);
    // Headless nothing draws the wheels, so they stay where they are (as the truck's do).
    if (!runtime().drawsFrames()) return;
    // The scene, the catalog and the recording may disagree on the number of wheels; only those
    // known to all three are posed.
    const std::size_t n = std::min({wheels.size(), suspensionTops_.size(), pose.wheels.size()});
    for (std::size_t i = 0; i < n; ++i)
        if (SceneObject* wheel = wheels[i].get()) {
            const WheelPose at = wheelPoseOf(suspensionTops_[i], pose.wheels[i]);
            wheel->transform().setLocalPosition(at.position);
            wheel->transform().setLocalRotation(at.rotation);
        }
}

}  // namespace th
