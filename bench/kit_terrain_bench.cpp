// Reading and generating the game's terrain from assets/terrain.json, as the first level scene
// load does (once per process); also the generation-work estimate that guards hostile files.
#include <benchmark/benchmark.h>

#include "kit/assets.h"
#include "kit/json_fields.h"
#include "kit/terrain.h"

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

}  // namespace
