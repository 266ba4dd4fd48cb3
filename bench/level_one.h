// Level 1 on an in-memory store, as the level benchmarks drive it: the game installed, the
// scene loaded with the autopilot driving, the end of the run seen, and the frames timed.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "content/game_content.h"
#include "content/level/route_autopilot.h"
#include "content/scene_names.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "level/level_controller.h"
#include "progress/keys.h"

namespace bench {

// A runtime with the game installed and level 1 chosen. `beforeInstall` provides what the
// game must find when it installs (a ghost store of the benchmark's own).
template <class BeforeInstall>
std::unique_ptr<th::Runtime> levelOneRuntime(BeforeInstall beforeInstall) {
    auto rt = std::make_unique<th::Runtime>(th::PrefsStore::inMemory());
    beforeInstall(*rt);
    th::content::installGame(*rt);
    rt->prefs().setInt(th::keys::LevelID.name, 1);
    return rt;
}
inline std::unique_ptr<th::Runtime> levelOneRuntime() {
    return levelOneRuntime([](th::Runtime&) {});
}

// Loads level 1 and hands the wheel to the autopilot.
inline void startLevelOne(th::Runtime& rt) {
    rt.loadScene(th::content::kDayLevelScene);
    rt.finishFrameNow();
    rt.findObjectOfType<th::content::RouteAutopilot>()->Engage(true);
}

inline bool levelEnded() {
    const th::LevelController* lc = th::LevelController::instance.get();
    const th::SceneObject* complete = lc ? lc->levelcompletepage.get() : nullptr;
    return complete && complete->activeSelf();
}

// Times one frame as the benchmark's iteration and keeps it for the median.
class FrameTimes {
public:
    explicit FrameTimes(const benchmark::State& state) { micros_.reserve(std::size_t(state.max_iterations)); }

    void timeFrame(benchmark::State& state, th::Runtime& rt) {
        const auto t0 = std::chrono::steady_clock::now();
        rt.frame();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        micros_.push_back(s * 1e6);
    }
    std::size_t count() const { return micros_.size(); }
    double medianMicros() {
        if (micros_.empty()) return 0;
        std::nth_element(micros_.begin(), micros_.begin() + std::ptrdiff_t(micros_.size() / 2), micros_.end());
        return micros_[micros_.size() / 2];
    }

private:
    std::vector<double> micros_;
};

}  // namespace bench
