// The best-run recorder (see ghost_recorder.h).
#include "level/ghost_recorder.h"

#include <cmath>

#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "kit/vehicle_controller.h"
#include "level/ghost_store.h"
#include "progress/keys.h"

namespace th {

Ref<GhostRecorder> GhostRecorder::instance;

namespace {
// Five minutes at 50 steps a second, longer than most runs.
constexpr std::size_t kRecordingReserveFrames = 15000;
}  // namespace

void GhostRecorder::describe(TypeBuilder<GhostRecorder>& b) {
    b.field("frames", &GhostRecorder::frames)
        .field("recording", &GhostRecorder::recording)
        .op("RunFinished", &GhostRecorder::RunFinished)
        .staticField("instance", &instance)
        .statics([] { instance = {}; });
}

void GhostRecorder::onStart() {
    instance = ref<GhostRecorder>();
    run_.level = prefs().getInt(keys::LevelID.name);
    run_.truck = prefs().getInt(keys::TruckID.name);
    run_.stepMicros = std::uint32_t(clock().fixedStep() / 1000);
    const GhostStore* store = runtime().services().find<GhostStore>();
    if (!store || !store->enabled()) recording = false;
    // Room for a few minutes of steps at once: growing a vector of frames step by step copied
    // every frame several times over. Pages the run never reaches are never touched.
    if (recording) run_.frames.reserve(kRecordingReserveFrames);
}

void GhostRecorder::onFixedUpdate() {
    if (!recording) return;
    SceneObject* truck = truck_.get();
    if (!truck) {
        truck = runtime().findWithTag("Player");
        if (!truck) return;
        truck_ = truck->ref();
    }
    // The truck's controller, looked up again only when the truck or the controller changes.
    VehicleController* vehicle = vehicle_.get();
    if (!vehicle || &vehicle->object() != truck) {
        vehicle = truck->get<VehicleController>();
        vehicle_ = vehicle ? vehicle->ref<VehicleController>() : Ref<VehicleController>{};
    }
    if (run_.frames.size() >= kGhostMaxFrames) {
        recording = false;
        run_.frames.clear();
        return;
    }
    GhostFrame frame;
    frame.position = truck->transform().position();
    frame.rotation = truck->transform().rotation();
    if (vehicle) {
        VehicleController::WheelState states[kGhostMaxWheels];
        const int n = vehicle->wheelStates(states, kGhostMaxWheels);
        run_.wheelCount = n;
        for (int i = 0; i < n; ++i) frame.wheels.push_back({states[i].spin, states[i].steer, states[i].suspension});
    }
    run_.frames.push_back(std::move(frame));
    frames = int(run_.frames.size());
}

void GhostRecorder::RunFinished(float runSeconds) {
    if (!recording) return;
    recording = false;
    if (run_.frames.empty() || !(runSeconds >= 0)) return;
    GhostStore* store = runtime().services().find<GhostStore>();
    if (!store) return;
    run_.runMillis = std::uint32_t(std::floor(double(runSeconds) * 1000.0));
    store->saveIfBetter(std::move(run_));
    run_ = {};
}

}  // namespace th
