// The data files of a level start, read ahead (see asset_warm_up.h).
#include "content/asset_warm_up.h"

#include "content/assets_folder.h"
#include "content/level/level_layout.h"
#include "content/level/scenery_file.h"
#include "content/look/truck_shapes.h"
#include "kit/assets.h"

namespace th::content {

AssetWarmUp::AssetWarmUp() {
    // Set here, before the thread reads it; installGame then finds it set and leaves it alone.
    if (const std::string assets = gameAssetsDir(); kit::assetsDir() != assets) kit::setAssetsDir(assets);
    thread_ = std::thread([] {
        levelLayout();  // reads the terrain first: the layout is checked against the ground
        // In the order the level scene asks for them.
        level::sceneryVariants();
        look::truckShapes();
    });
}

AssetWarmUp::~AssetWarmUp() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace th::content
