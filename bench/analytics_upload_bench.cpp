// How many events per second one analytics upload thread sends to a ClickHouse server on this
// machine: a queue file filled with ad events, then drained in batches of 200 (the default) or
// 1000 by one queue, from opening the file to the last batch taken.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "platform/analytics_queue.h"
#include "services/clickhouse_peer.h"

namespace th {
namespace {

// Both queues of the benchmark start from these settings, so the draining queue opens the path and
// channel that the filling one wrote. uploadUrl stays unset here; the benchmark sets it for the
// draining queue alone. maxQueued is far above the 20000 events put in.
AnalyticsQueueSettings queueSettings(const std::string& path) {
    AnalyticsQueueSettings s;
    s.path = path;
    s.channel = "game";
    s.format = "clickhouse";
    s.user = test::ClickHousePeer::kUser;
    s.password = test::ClickHousePeer::kPassword;
    s.deviceId = "0123456789abcdef0123456789abcdef";
    s.maxQueued = 1'000'000;
    return s;
}

void BM_AnalyticsUploadToClickHouse(benchmark::State& state) {
    if (const std::string why = test::ClickHousePeer::missing(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    test::ClickHousePeer server;
    server.start();
    server.createTable();
    const std::size_t events = 20000;
    const auto path = std::filesystem::temp_directory_path() / "trailhaul-bench-upload.analytics-game.sqlite";
    MainThreadQueue mainThread;
    for (auto _ : state) {
        // Removing the old file and filling a new one stay off the clock; timing resumes just
        // before the draining queue is built.
        state.PauseTiming();
        std::filesystem::remove(path);
        {
            // The inner block destroys this queue before the draining queue opens the same file.
            AnalyticsQueue filling(queueSettings(path.string()), mainThread);
            for (std::size_t i = 0; i < events; ++i)
                filling.enqueue({"ad_event",
                                 {{"action", "show"},
                                  {"type", "interstitial"},
                                  {"network", "UnityAds"},
                                  {"placement", " UnitAds - done"}},
                                 {},
                                 "0123456789abcdef0123456789abcdef",
                                 0});
            filling.flush();
        }
        auto settings = queueSettings(path.string());
        settings.uploadUrl = server.url();
        settings.batchSize = std::size_t(state.range(0));
        state.ResumeTiming();
        // The timed part covers opening the file, the uploads and this queue's destructor at the
        // end of the loop body. The count is polled with 200 µs sleeps, which bounds how finely
        // the end is seen.
        AnalyticsQueue queue(settings, mainThread);
        while (queue.counts().uploaded < events) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Three iterations of 20000 events give 60000 items. UseRealTime makes the rate one of wall
    // time, because this thread mostly sleeps while the upload runs elsewhere.
    state.SetItemsProcessed(std::int64_t(state.iterations() * events));
    std::filesystem::remove(path);
    std::filesystem::remove(path.string() + "-wal");
    std::filesystem::remove(path.string() + "-shm");
}
BENCHMARK(BM_AnalyticsUploadToClickHouse)
    ->Arg(200)
    ->Arg(1000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace th
