// The whole program as a player starts it, timed from outside: the real binaries run as child
// processes (what the dynamic loader, the start-up, the level and the store's writes cost
// together). Each case reports the median of its runs (median_ms) beside the mean (Time):
//   - the headless level-1 run on a fresh store (the player's first start; the terrain cache is
//     already there, as after any earlier start on the machine),
//   - the same with no terrain cache either (the first start on a new machine),
//   - the headless level-1 run on the store a real first run left,
//   - the console from its start to the menu's first frames, then quit (existing store).
// The children get their own per-user folders under a temporary folder. Pin with taskset to
// compare runs: the children inherit the affinity. TRAILHAUL_BENCH_RUN_BIN and
// TRAILHAUL_BENCH_CONSOLE_BIN time other builds of the two programs (an older one, to compare).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Sandbox {
    fs::path root;
    Sandbox() {
        char name[] = "/tmp/trailhaul-process-bench-XXXXXX";
        // No fallback: the destructor removes the whole folder.
        if (!::mkdtemp(name)) throw std::runtime_error("cannot make a temporary folder");
        root = name;
        for (const char* dir : {"config", "data", "state", "cache", "runtime"}) fs::create_directories(root / dir);
        fs::permissions(root / "runtime", fs::perms::owner_all);
    }
    ~Sandbox() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string store() const { return (root / "store.sqlite").string(); }
    void removeStore() const {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(store() + suffix);
        for (const auto& entry : fs::directory_iterator(root))
            if (entry.path().filename().string().rfind("store.", 0) == 0) fs::remove(entry.path());
    }
    void removeCache() const {
        fs::remove_all(root / "cache");
        fs::create_directories(root / "cache");
    }
};

// Runs program with args in the sandbox's folders, output and errors to /dev/null; the wall
// time of the whole child in seconds, or a negative value when it did not exit with 0.
double timedRun(const Sandbox& box, const std::string& program, std::vector<std::string> args) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0 || entry.rfind("TRAILHAUL_", 0) == 0)
            continue;
        env.push_back(entry);
    }
    const auto folder = [&](const char* name) { return (box.root / name).string(); };
    env.push_back("XDG_CONFIG_HOME=" + folder("config"));
    env.push_back("XDG_DATA_HOME=" + folder("data"));
    env.push_back("XDG_STATE_HOME=" + folder("state"));
    env.push_back("XDG_CACHE_HOME=" + folder("cache"));
    env.push_back("XDG_RUNTIME_DIR=" + folder("runtime"));
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder("runtime") + "/no-bus");
    env.push_back(std::string("TRAILHAUL_ASSETS_DIR=") + TRAILHAUL_SOURCE_DIR + "/assets");
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = Clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

std::string program(const char* variable, const char* built) {
    const char* other = std::getenv(variable);
    return other && *other ? other : built;
}

const std::string& gameProgram() {
    static const std::string path = program("TRAILHAUL_BENCH_RUN_BIN", TRAILHAUL_RUN_BIN);
    return path;
}

const std::string& consoleProgram() {
    static const std::string path = program("TRAILHAUL_BENCH_CONSOLE_BIN", TRAILHAUL_CONSOLE_BIN);
    return path;
}

enum class Start { FreshStore, FreshMachine, ExistingStore };

void report(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::nth_element(ms.begin(), ms.begin() + std::ptrdiff_t(ms.size() / 2), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
}

void runLevelOne(benchmark::State& state, Start start) {
    Sandbox box;
    const std::vector<std::string> args{"--headless", "--store", box.store()};
    // The terrain cache, and for the existing store a real first run before the timed ones.
    if (timedRun(box, gameProgram(), args) < 0) state.SkipWithError("the warm-up run failed");
    std::vector<double> ms;
    for (auto _ : state) {
        if (start != Start::ExistingStore) box.removeStore();
        if (start == Start::FreshMachine) box.removeCache();
        const double s = timedRun(box, gameProgram(), args);
        if (s < 0) {
            state.SkipWithError("trailhaul did not finish level 1");
            break;
        }
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
    }
    report(state, ms);
}

void BM_HeadlessLevelOneFreshStore(benchmark::State& state) { runLevelOne(state, Start::FreshStore); }
void BM_HeadlessLevelOneFreshMachine(benchmark::State& state) { runLevelOne(state, Start::FreshMachine); }
void BM_HeadlessLevelOneExistingStore(benchmark::State& state) { runLevelOne(state, Start::ExistingStore); }
BENCHMARK(BM_HeadlessLevelOneFreshStore)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessLevelOneFreshMachine)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessLevelOneExistingStore)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// From the console's start (build index 0, which moves on to the menu at once offline) to the
// menu's first frames, then quit with the store committed.
void BM_ConsoleStartToMenu(benchmark::State& state) {
    Sandbox box;
    const fs::path script = box.root / "to-menu.txt";
    std::ofstream(script) << "frames 2\nquit\n";
    const std::vector<std::string> args{"--strict", "--store", box.store(), script.string()};
    if (timedRun(box, consoleProgram(), args) < 0) state.SkipWithError("the warm-up run failed");
    std::vector<double> ms;
    for (auto _ : state) {
        const double s = timedRun(box, consoleProgram(), args);
        if (s < 0) {
            state.SkipWithError("the console failed");
            break;
        }
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
    }
    report(state, ms);
}
BENCHMARK(BM_ConsoleStartToMenu)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
