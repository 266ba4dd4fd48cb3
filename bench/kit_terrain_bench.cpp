// Reading and generating the game's terrain from assets/terrain.json, as the first level scene
// load of a machine does; reading it back from the cache folder, as every later start does; also
// the generation-work estimate that guards hostile files.
#include <benchmark/benchmark.h>

#include "kit/assets.h"
#include "kit/json_fields.h"
#include "kit/terrain.h"
#include "kit/terrain_cache.h"

#include <cstdlib>
#include <filesystem>

namespace {

std::string terrainText() {
    return *th::kit::readTextFile(TRAILHAUL_SOURCE_DIR "/assets/terrain.json", nullptr);
}

void BM_GenerateGameTerrain(benchmark::State& state) {
    const auto params = th::Terrain::parseParams(terrainText());
    for (auto _ : state) benchmark::DoNotOptimize(th::Terrain::generate(*params).heights().data());
    state.counters["work_millions"] = params->generationWork() / 1e6;
}
BENCHMARK(BM_GenerateGameTerrain)->Unit(benchmark::kMillisecond);

void BM_ParseTerrainFile(benchmark::State& state) {
    const std::string text = terrainText();
    for (auto _ : state) benchmark::DoNotOptimize(th::Terrain::parseParams(text));
}
BENCHMARK(BM_ParseTerrainFile)->Unit(benchmark::kMicrosecond);

// The whole load from a valid cache file: the terrain file read and hashed, the cache file read,
// checked and decoded.
void BM_LoadCachedGameTerrain(benchmark::State& state) {
    char name[] = "/tmp/trailhaul-terrain-bench-XXXXXX";
    if (!::mkdtemp(name)) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::string folder = name;
    const std::string file = TRAILHAUL_SOURCE_DIR "/assets/terrain.json";
    th::loadTerrainCached(file, folder);
    for (auto _ : state) {
        auto load = th::loadTerrainCached(file, folder);
        if (!load.fromCache) state.SkipWithError("not read from the cache");
        benchmark::DoNotOptimize(load.terrain->heights().data());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadCachedGameTerrain)->Unit(benchmark::kMillisecond);

}  // namespace
