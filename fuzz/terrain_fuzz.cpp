// Fuzz target: assets/terrain.json read and generated, as the level scene does.
#include "asset_fuzz.h"
#include "kit/terrain.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    if (auto params = th::Terrain::parseParams(th::fuzz::asText(data, size), &error)) {
        const th::Terrain terrain = th::Terrain::generate(*params);
        terrain.height(0, 0);
    }
    return 0;
}
