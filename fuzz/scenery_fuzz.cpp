// Fuzz target: assets/scenery.json, the level scene's scenery variants.
#include "asset_fuzz.h"
#include "content/level/scenery_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    th::content::level::parseScenery(th::fuzz::asText(data, size), &error);
    return 0;
}
