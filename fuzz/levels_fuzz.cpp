// Fuzz target: assets/levels.json placed on the game's own terrain.
#include "asset_fuzz.h"
#include "content/level/level_layout.h"
#include "kit/assets.h"
#include "kit/terrain.h"

// Parses each input as a level layout over one shared terrain, which is fetched on the first call
// only, after the assets folder has been set.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::shared_ptr<const th::Terrain> terrain = [] {
        th::kit::setAssetsDir(TRAILHAUL_ASSETS_DIR);
        return th::sharedTerrain();
    }();
    std::string error;
    th::content::parseLevelLayout(th::fuzz::asText(data, size), *terrain, 1.3f, &error);
    return 0;
}
