// Start-up with the remote data: wall time from a new runtime to the first menu frame offline
// (no endpoint) and against the dev server on loopback (game document, backend login and title
// data); the worst and median frame while the game document's server stalls; the cost of
// walking and mapping one game data document.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "content/game_content.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "engine/log.h"
#include "engine/reflection.h"
#include "platform/operator_settings.h"
#include "remote/config_mapping.h"
#include "remote/dev_server.h"
#include "remote/remote_document.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// A copy of assets/devdata whose game document goes straight to the menu, served by the dev server.
class DevDataServer {
public:
    DevDataServer() : root_{copyDevData()}, server_(root_.path.string()) {}
    std::string url(const std::string& path) const { return server_.url(path); }

private:
    // Removed after the server (members go in reverse order), so it never serves a half-gone folder.
    struct Folder {
        fs::path path;
        ~Folder() { fs::remove_all(path); }
    };

    static fs::path copyDevData() {
        const fs::path root = fs::temp_directory_path() / ("trailhaul-bench-" + std::to_string(::getpid()));
        fs::create_directories(root);
        const fs::path data = fs::path(TRAILHAUL_SOURCE_DIR) / "assets/devdata";
        for (const char* f : {"common.json", "title-data.json", "promo.png"})
            fs::copy_file(data / f, root / f, fs::copy_options::overwrite_existing);
        std::ifstream in(data / "game.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string game = text.str();
        game.replace(game.find("\"needMenuAd\", \"mvalues\": \"yes\""), 30, "\"needMenuAd\", \"mvalues\": \"no\" ");
        std::ofstream(root / "game.json") << game;
        return root;
    }

    Folder root_;
    th::test::DevServer server_;
};

DevDataServer& devServer() {
    static DevDataServer server;
    return server;
}

std::unique_ptr<th::Runtime> startGame(const th::OperatorSettings& settings) {
    th::TypeRegistry::global().resetAllStatics();
    auto rt = std::make_unique<th::Runtime>(th::PrefsStore::inMemory());
    rt->services().provide<th::OperatorSettings>(std::make_shared<th::OperatorSettings>(settings));
    th::content::installGame(*rt);
    rt->loadScene(0);
    rt->finishFrameNow();
    return rt;
}

// Frames as fast as they run until the menu has drawn its first frame; wall seconds.
double toFirstMenuFrame(const th::OperatorSettings& settings) {
    const auto began = Clock::now();
    auto rt = startGame(settings);
    while (rt->sceneName() != "Menu") rt->frame();
    rt->frame();
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    if (!rt->findPath("Menu/LevelMap/Level1")) std::abort();  // the menu really was built
    rt.reset();
    return seconds;
}

void report(benchmark::State& state, std::vector<double>& seconds) {
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1e3;
    state.counters["worst_ms"] = seconds.back() * 1e3;
}

void BM_StartupToMenuOffline(benchmark::State& state) {
    th::Log::setStderr(false);
    std::vector<double> seconds;
    for (auto _ : state) seconds.push_back(toFirstMenuFrame(th::OperatorSettings{}));
    report(state, seconds);
}
BENCHMARK(BM_StartupToMenuOffline)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_StartupToMenuDevServer(benchmark::State& state) {
    th::OperatorSettings settings;
    settings.gameDataUrl = devServer().url("/game.json");
    settings.commonDataUrl = devServer().url("/common.json");
    settings.backendUrl = devServer().url("");
    std::vector<double> seconds;
    for (auto _ : state) seconds.push_back(toFirstMenuFrame(settings));
    report(state, seconds);
}
BENCHMARK(BM_StartupToMenuDevServer)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The game document's server never answers: frames go on at full speed until the time-out.
void BM_FrameWhileDownloadStalls(benchmark::State& state) {
    th::OperatorSettings settings;
    settings.gameDataUrl = devServer().url("/game.json?stall=1");
    settings.httpTimeout = 2;
    std::vector<double> frames;
    for (auto _ : state) {
        auto rt = startGame(settings);
        const auto until = Clock::now() + std::chrono::milliseconds(1500);
        while (Clock::now() < until && rt->sceneName() != "Menu") {
            const auto began = Clock::now();
            rt->frame();
            frames.push_back(std::chrono::duration<double>(Clock::now() - began).count());
        }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["frames"] = double(frames.size());
    state.counters["median_us"] = frames[frames.size() / 2] * 1e6;
    state.counters["worst_us"] = frames.back() * 1e6;
}
BENCHMARK(BM_FrameWhileDownloadStalls)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_WalkAndMapGameDocument(benchmark::State& state) {
    std::ifstream in(fs::path(TRAILHAUL_SOURCE_DIR) / "assets/devdata/game.json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    for (auto _ : state) {
        std::size_t applied = 0;
        th::remote::walkDocument(body, [&](const th::remote::DocumentEntry& e) -> std::optional<std::string> {
            applied += th::remote::mapGameEntry(e).writes.size();
            return std::nullopt;
        });
        benchmark::DoNotOptimize(applied);
    }
}
BENCHMARK(BM_WalkAndMapGameDocument)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Served documents at the bounds: a 1 MiB game document of about 25 000 entries, 1 MiB of '['
// as the game document, a title-data map of 1 MiB, and a game document that never answers.
class HostileServer {
public:
    HostileServer() : root_{makeFiles()}, server_(root_.path.string()),
                      stalling_((root_.path / "served").string(), (root_.path / "stall-login.json").string()) {}
    std::string url(const std::string& path) const { return server_.url(path); }
    // A backend whose login never answers.
    std::string stalledBackend() const { return stalling_.url(""); }

private:
    struct Folder {
        fs::path path;
        ~Folder() { fs::remove_all(path); }
    };
    static fs::path makeFiles() {
        const fs::path root = fs::temp_directory_path() / ("trailhaul-hostile-" + std::to_string(::getpid()));
        fs::create_directories(root);
        std::string entries;
        for (int i = 0; entries.size() < (1u << 20) - 64; ++i)
            entries += (i ? "," : "") + std::string(R"({"mkey":"key)") + std::to_string(i) + R"(","mvalues":"v"})";
        std::ofstream(root / "entries.json") << "{\"gamedata\":[" << entries << "]}";
        std::ofstream(root / "brackets.json") << std::string((1u << 20) - 16, '[');
        std::string title = "{\"isinSale\":\"yes\"";
        for (int i = 0; title.size() < (1u << 20) - 64; ++i) title += ",\"k" + std::to_string(i) + "\":\"vvvvvvvvvvvvvvvv\"";
        std::ofstream(root / "title-data.json") << title << "}";
        fs::create_directories(root / "served");
        std::ofstream(root / "stall-login.json") << R"({"/login":{"stall":true}})";
        return root;
    }
    Folder root_;
    th::test::DevServer server_;
    th::test::DevServer stalling_;
};

HostileServer& hostileServer() {
    static HostileServer server;
    return server;
}

// From a new start to 0.5 s past the arrival of every answer: the worst single frame.
void worstFrameWhileStarting(benchmark::State& state, const th::OperatorSettings& settings) {
    std::vector<double> frames;
    for (auto _ : state) {
        auto rt = startGame(settings);
        const auto until = Clock::now() + std::chrono::milliseconds(2500);
        while (Clock::now() < until) {
            const auto began = Clock::now();
            rt->frame();
            frames.push_back(std::chrono::duration<double>(Clock::now() - began).count());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["frames"] = double(frames.size());
    state.counters["median_us"] = frames[frames.size() / 2] * 1e6;
    state.counters["worst_ms"] = frames.back() * 1e3;
}

void BM_WorstFrameDocumentOf25000Entries(benchmark::State& state) {
    th::OperatorSettings settings;
    settings.gameDataUrl = hostileServer().url("/entries.json");
    worstFrameWhileStarting(state, settings);
}
BENCHMARK(BM_WorstFrameDocumentOf25000Entries)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WorstFrameMegabyteOfBrackets(benchmark::State& state) {
    th::OperatorSettings settings;
    settings.gameDataUrl = hostileServer().url("/brackets.json");
    worstFrameWhileStarting(state, settings);
}
BENCHMARK(BM_WorstFrameMegabyteOfBrackets)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WorstFrameMegabyteOfTitleData(benchmark::State& state) {
    th::OperatorSettings settings;
    settings.backendUrl = hostileServer().url("");
    worstFrameWhileStarting(state, settings);
}
BENCHMARK(BM_WorstFrameMegabyteOfTitleData)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WorstFrameStalledPeers(benchmark::State& state) {
    th::OperatorSettings settings;
    settings.gameDataUrl = hostileServer().url("/entries.json?stall=1");
    settings.backendUrl = hostileServer().stalledBackend();
    worstFrameWhileStarting(state, settings);
}
BENCHMARK(BM_WorstFrameStalledPeers)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
