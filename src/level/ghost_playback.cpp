// The ghost of the best run (see ghost_playback.h).
#include "level/ghost_playback.h"

#include "engine/game_clock.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "level/ghost_store.h"
#include "progress/keys.h"

namespace th {

Ref<GhostPlayback> GhostPlayback::instance;

void GhostPlayback::describe(TypeBuilder<GhostPlayback>& b) {
    b.field("body", &GhostPlayback::body)
        .field("loaded", &GhostPlayback::loaded)
        .field("runSeconds", &GhostPlayback::runSeconds)
        .field("frames", &GhostPlayback::frames)
        .staticField("instance", &instance)
        .statics([] { instance = {}; });
}

void GhostPlayback::onStart() {
    instance = ref<GhostPlayback>();
    startTime_ = float(nanosToSeconds(clock().scaledNow()));
    if (SceneObject* shown = body.get()) shown->setActive(false);
    GhostStore* store = runtime().services().find<GhostStore>();
    if (!store || keys::isOn(prefs().getInt(keys::GhostOff.name))) return;
    const int level = prefs().getInt(keys::LevelID.name);
    const int truck = prefs().getInt(keys::TruckID.name);
    Ref<GhostPlayback> self = ref<GhostPlayback>();
    store->load(level, truck, runtime().mainThread(), [self](std::shared_ptr<const GhostRun> run) {
        GhostPlayback* playback = self.get();
        if (!playback || !run) return;
        playback->ghost_ = std::move(run);
        playback->loaded = true;
        playback->runSeconds = float(playback->ghost_->runMillis) / 1000.0f;
        playback->frames = int(playback->ghost_->frames.size());
        if (SceneObject* shown = playback->body.get()) shown->setActive(true);
        playback->place();
    });
}

float GhostPlayback::ghostSeconds() const { return float(nanosToSeconds(clock().scaledNow())) - startTime_; }

void GhostPlayback::onUpdate() {
    if (ghost_) place();
}

void GhostPlayback::place() {
    const GhostFrame pose = ghost_->poseAt(ghostSeconds());
    object().transform().setPositionAndRotation(pose.position, pose.rotation);
}

}  // namespace th
