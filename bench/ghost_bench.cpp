// The ghost of the best run headless: one level frame while the autopilot drives with a ghost
// loaded (its pose, wheels and the HUD's gap each frame), beside the same frame without one, and
// the one-off work when a ghost arrives (its frames projected onto the route).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "content/game_content.h"
#include "content/level/ghost_gap.h"
#include "content/level/headless_play.h"
#include "content/level/level_layout.h"
#include "content/level/route_autopilot.h"
#include "content/scene_names.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "level/ghost_playback.h"
#include "level/ghost_store.h"
#include "level/level_controller.h"
#include "progress/keys.h"
#include "level_one.h"

namespace {

// A ghosts folder that outlives the benchmarks' runtimes (removed at exit); its level-1 ghost is
// recorded once.
struct BenchFolder {
    std::string path;
    ~BenchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};
const std::string& ghostFolder() {
    static const BenchFolder folder{[] {
        const auto path =
            std::filesystem::temp_directory_path() / ("trailhaul-ghost-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }()};
    return folder.path;
}

std::unique_ptr<th::Runtime> gameRuntime(bool withGhosts) {
    return bench::levelOneRuntime([withGhosts](th::Runtime& rt) {
        rt.services().provide<th::GhostStore>(
            std::make_shared<th::GhostStore>(withGhosts ? ghostFolder() : std::string()));
    });
}

// Level 1's ghost, from one autopilot run.
std::shared_ptr<const th::GhostRun> recordedGhost() {
    static const std::shared_ptr<const th::GhostRun> ghost = [] {
        auto rt = gameRuntime(true);
        th::content::playStoredLevel(*rt);
        std::string why;
        auto run = rt->services().find<th::GhostStore>()->readNow(1, 0, &why);
        return run ? std::make_shared<const th::GhostRun>(std::move(*run)) : nullptr;
    }();
    return ghost;
}

// Arg 0: no ghost (the store keeps none); 1: level 1's ghost loaded and shown.
void BM_LevelFrameGhost(benchmark::State& state) {
    const bool ghost = state.range(0) == 1;
    if (ghost && !recordedGhost()) {
        state.SkipWithError("no ghost was recorded");
        return;
    }
    auto rt = gameRuntime(ghost);
    bench::startLevelOne(*rt);
    bench::FrameTimes times(state);
    long withGhost = 0;  // frames drawn while the ghost was loaded (it is read as each run starts)
    for (auto _ : state) {
        times.timeFrame(state, *rt);
        const th::GhostPlayback* playback = th::GhostPlayback::instance.get();
        withGhost += playback && playback->loaded ? 1 : 0;
        if (bench::levelEnded()) bench::startLevelOne(*rt);
    }
    if (ghost && withGhost < long(times.count()) * 9 / 10) state.SkipWithError("the ghost was not loaded");
    state.counters["median_us"] = times.medianMicros();
    state.counters["ghost_frames"] = double(withGhost);
}
BENCHMARK(BM_LevelFrameGhost)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(20000)
    ->Unit(benchmark::kMicrosecond);

// The route distance of every frame of a level-1 ghost (about 2300 frames), once per load.
void BM_GhostFramesAlong(benchmark::State& state) {
    const auto ghost = recordedGhost();
    if (!ghost) {
        state.SkipWithError("no ghost was recorded");
        return;
    }
    gameRuntime(false);  // the assets and the layout
    const th::content::LevelPlan& plan = th::content::levelLayout()->levels.at(0);
    for (auto _ : state) benchmark::DoNotOptimize(th::content::GhostGap::framesAlong(plan, *ghost));
    state.counters["frames"] = double(ghost->frames.size());
}
BENCHMARK(BM_GhostFramesAlong)->Unit(benchmark::kMicrosecond);

}  // namespace
