// The window game on this machine's display ($DISPLAY; run under `xvfb-run -a -s "-screen 0
// 1920x1080x24"` for the software-rendered figure): one level-scene frame at 1280x720 while the
// autopilot drives (runtime, scene, shadows, post-process, interface, swap; median and 90th
// percentile, per quality level), and start-up of the game program to its first drawn menu
// frame (the whole process: start, window, first scene, menu, picture written, exit).
// The level frame is the view a new player gets: the store starts empty and the game starts as
// it does (build index 0, then the menu's first-run defaults: view distance, fog off); only the
// quality level is then set, as the settings menu would.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/game_start.h"
#include "content/level/route_autopilot.h"
#include "content/scene_names.h"
#include "desktop/desktop_shell.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "progress/keys.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the whole process (the renderer's threads included), in milliseconds: on a loaded
// machine it moves far less than the wall time, so it compares versions measured at different loads.
double processCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double percentile(std::vector<double> values, double p) {
    const auto k = std::size_t(p * double(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(k), values.end());
    return values[k];
}

void BM_LevelFrameInWindow(benchmark::State& state) {
    std::string error;
    auto shell = th::desktop::DesktopShell::open({1280, 720, false, false, "Trailhaul bench"}, &error);
    if (!shell) {
        state.SkipWithError(error.c_str());
        return;
    }
    th::Runtime rt(th::PrefsStore::inMemory());
    th::content::installGame(rt);
    shell->attach(rt);
    if (!th::content::startAtMenu(rt, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    rt.prefs().setInt(th::keys::LevelID.name, 1);
    rt.prefs().setInt("Quality", int(state.range(0)));
    auto start = [&] {
        rt.loadScene(th::content::kDayLevelScene);
        rt.finishFrameNow();
        rt.findObjectOfType<th::content::RouteAutopilot>()->Engage(true);
        rt.runFrames(30);  // settled, driving, every mesh uploaded
    };
    start();
    std::vector<double> ms, cpu;
    const int redrawsBefore = shell->scene().keptShadowRedraws();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const double cpu0 = processCpuMs();
        rt.frame();
        glFinish();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        cpu.push_back(processCpuMs() - cpu0);
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
        if (rt.clock().frameCount() % 1800 == 0) start();  // the autopilot keeps to level 1's road
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p90_ms"] = percentile(ms, 0.9);
    state.counters["cpu_median_ms"] = percentile(cpu, 0.5);
    state.counters["draws"] = shell->scene().lastDrawCount();
    // The share of frames that drew the scenery's shadow depth again.
    state.counters["shadow_redraws"] = double(shell->scene().keptShadowRedraws() - redrawsBefore) / double(ms.size());
    state.counters["view_m"] = rt.prefs().getFloat(th::keys::ViewDistance.name);
    state.SetLabel(std::string("quality ") + th::desktop::qualityPreset(int(state.range(0))).name.data());
}
BENCHMARK(BM_LevelFrameInWindow)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

// The game program from exec to exit after drawing and writing its first menu frame (frame 1
// shows the first scene, which opens the menu; frame 2 is the menu).
void BM_StartupToFirstMenuFrame(benchmark::State& state) {
    const std::string dir = "/tmp/trailhaul-bench-" + std::to_string(::getpid());
    std::system(("mkdir -p " + dir).c_str());
    std::vector<double> ms;
    for (auto _ : state) {
        std::system(("rm -f " + dir + "/store.sqlite*").c_str());
        const auto t0 = Clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl(TRAILHAUL_RUN_BIN, TRAILHAUL_RUN_BIN, "--store", (dir + "/store.sqlite").c_str(), "--screenshot",
                    (dir + "/menu.png").c_str(), "--frames", "2", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the game did not write its picture");
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
    }
    state.counters["median_ms"] = percentile(ms, 0.5);
    std::system(("rm -rf " + dir).c_str());
}
BENCHMARK(BM_StartupToFirstMenuFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
