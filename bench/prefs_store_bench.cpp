// Preferences store costs on the frame path (reads, writes, hand-over) and of the writer's commit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "engine/prefs_db.h"
#include "engine/prefs_store.h"

// Counts heap allocations, so the benchmarks can show that reads and sets of existing keys make none.
static std::atomic<std::size_t> allocations{0};

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// g++ 12 pairs the inlined free with operator new and warns falsely; the pairing is right here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace th {
namespace {

// Reports the heap allocations made per iteration since start.
void reportAllocations(benchmark::State& state, std::size_t start) {
    state.counters["allocs/iter"] =
        benchmark::Counter(double(allocations.load() - start) / double(state.iterations()));
}

namespace fs = std::filesystem;

// A store file in its own temporary folder, removed afterwards.
struct BenchFile {
    fs::path dir = fs::temp_directory_path() / ("trailhaul-bench-" + std::to_string(::getpid()));
    BenchFile() { fs::create_directories(dir); }
    ~BenchFile() { fs::remove_all(dir); }
    std::string path() const { return (dir / "prefs.sqlite").string(); }
};

// A store shaped like a played game: a few hundred keys of the usual sorts.
void fill(PrefsStore& store) {
    for (int i = 0; i < 25; ++i) {
        store.setInt("Minutes" + std::to_string(i + 1), i);
        store.setFloat("Seconds" + std::to_string(i + 1), float(i));
        store.setInt("First" + std::to_string(i + 1), 3);
    }
    for (int t = 0; t < 10; ++t) {
        store.setInt("Engine" + std::to_string(t), t % 4);
        store.setInt("Speed" + std::to_string(t), t % 3);
        store.setInt("Fuel" + std::to_string(t), t % 2);
        store.setInt("TruckColor" + std::to_string(t), t % 8);
    }
    store.setInt("Coins", 1000);
    store.setString("Vehiclesunlocked", "1000000000");
    store.setFloat("ViewDistance", 430.f);
    store.endFrame();
}

const std::vector<std::string>& tenKeys() {
    static const std::vector<std::string> keys = {"Coins", "LevelID", "TruckID",  "Engine0",   "Speed0",
                                                  "Fuel0", "First3",  "Minutes3", "NightMode", "Controll"};
    return keys;
}

void BM_GetInt(benchmark::State& state) {
    auto store = PrefsStore::inMemory();
    fill(*store);
    const std::size_t start = allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(store->getInt("TruckColor7"));
    reportAllocations(state, start);
}
BENCHMARK(BM_GetInt);

void BM_GetIntAbsent(benchmark::State& state) {
    auto store = PrefsStore::inMemory();
    fill(*store);
    for (auto _ : state) benchmark::DoNotOptimize(store->getInt("TruckColor70"));
}
BENCHMARK(BM_GetIntAbsent);

// A key holding a float read as an int: after its one warning, each read costs only the check.
void BM_GetIntOtherKind(benchmark::State& state) {
    auto store = PrefsStore::inMemory();
    fill(*store);
    store->setFloat("FirstRun", 3.0f);
    store->getInt("FirstRun");
    for (auto _ : state) benchmark::DoNotOptimize(store->getInt("FirstRun"));
}
BENCHMARK(BM_GetIntOtherKind);

// An existing key set to a new value each time; the first set of a frame also lists it as changed.
void BM_SetIntExisting(benchmark::State& state) {
    auto store = PrefsStore::inMemory();
    fill(*store);
    int value = 0;
    const std::size_t start = allocations.load();
    for (auto _ : state) store->setInt("Coins", ++value);
    reportAllocations(state, start);
}
BENCHMARK(BM_SetIntExisting);

// Only the endFrame call is timed: it copies the 10 changed keys and queues them for a live writer.
void BM_EndFrameHandOver10(benchmark::State& state) {
    BenchFile file;
    auto store = PrefsStore::open(file.path());
    fill(*store);
    int value = 0;
    for (auto _ : state) {
        ++value;
        for (const std::string& key : tenKeys()) store->setInt(key, value);
        const auto start = std::chrono::steady_clock::now();
        store->endFrame();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        // Real frames are ~16 ms apart; keep the writer from falling arbitrarily far behind.
        if (value % 64 == 0) store->waitIdle();
    }
}
BENCHMARK(BM_EndFrameHandOver10)->UseManualTime();

// The writer's commit step called directly: one transaction of 10 changed int keys.
void BM_WriterCommit10(benchmark::State& state) {
    BenchFile file;
    std::vector<PrefsEntry> loaded;
    auto db = PrefsDb::open(file.path(), loaded);
    std::vector<PrefsEntry> batch;
    for (const std::string& key : tenKeys()) batch.push_back({key, PrefsKind::Int, 0, 0.f, {}});
    std::int64_t n = 0;
    for (auto _ : state) {
        for (PrefsEntry& e : batch) e.i = int(n);
        if (!db->commit(batch)) state.SkipWithError(db->lastError().c_str());
        // The writer checkpoints when idle; here the WAL is folded back outside the timing.
        if (++n % 2000 == 0) {
            state.PauseTiming();
            db->checkpoint(false);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_WriterCommit10);

// From hand-over to committed through the live writer thread (wake-up included).
void BM_HandOverToCommitted10(benchmark::State& state) {
    BenchFile file;
    auto store = PrefsStore::open(file.path());
    fill(*store);
    store->waitIdle();
    int value = 0;
    for (auto _ : state) {
        ++value;
        for (const std::string& key : tenKeys()) store->setInt(key, value);
        const auto start = std::chrono::steady_clock::now();
        store->endFrame();
        store->waitIdle();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}
BENCHMARK(BM_HandOverToCommitted10)->UseManualTime();

}  // namespace
}  // namespace th
