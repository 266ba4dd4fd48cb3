// The level scene headless: a whole level-1 run with the autopilot (simulated seconds per wall
// second), the cost of one frame while it drives (median, at 60 frames per second with physics),
// and the cost of loading the scene.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "content/game_content.h"
#include "content/level/headless_play.h"
#include "content/level/route_autopilot.h"
#include "content/scene_names.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "level/level_controller.h"
#include "progress/keys.h"
#include "level_one.h"

namespace {

// From a new runtime on an empty store to the complete panel; the terrain is generated once per
// process and shared, as in the game.
void BM_LevelOneRun(benchmark::State& state) {
    double simulated = 0;
    long frames = 0;
    for (auto _ : state) {
        auto rt = bench::levelOneRuntime();
        const th::content::PlayResult r = th::content::playStoredLevel(*rt);
        if (!r.finished) state.SkipWithError("level 1 did not finish");
        simulated += r.simulatedSeconds;
        frames += r.frames;
    }
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelOneRun)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One frame while the autopilot drives level 1 (restarted when it ends, outside the timing).
void BM_LevelSceneFrame(benchmark::State& state) {
    auto rt = bench::levelOneRuntime();
    bench::startLevelOne(*rt);
    bench::FrameTimes times(state);
    for (auto _ : state) {
        times.timeFrame(state, *rt);
        if (bench::levelEnded()) bench::startLevelOne(*rt);
    }
    state.counters["median_us"] = times.medianMicros();
}
BENCHMARK(BM_LevelSceneFrame)->UseManualTime()->Iterations(30000)->Unit(benchmark::kMicrosecond);

void BM_LevelSceneLoad(benchmark::State& state) {
    auto rt = bench::levelOneRuntime();
    for (auto _ : state) {
        rt->loadScene(th::content::kDayLevelScene);
        rt->finishFrameNow();
    }
}
BENCHMARK(BM_LevelSceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace
