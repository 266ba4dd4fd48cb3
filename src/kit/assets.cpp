// Kit data folder setting.
#include "kit/assets.h"

#include <cstdlib>

namespace th::kit {
namespace {

std::string& storedDir() {
    // Runs on the first call, so later changes to the environment variable are not seen.
    static std::string dir = [] {
        const char* env = std::getenv("TRAILHAUL_ASSETS_DIR");
        // A variable set to nothing counts as unset.
        return std::string(env && *env ? env : "assets");
    }();
    return dir;
}

}  // namespace

void setAssetsDir(std::string dir) { storedDir() = std::move(dir); }
// The reference follows later setAssetsDir calls.
const std::string& assetsDir() { return storedDir(); }
std::string assetPath(const std::string& file) { return storedDir() + "/" + file; }

}  // namespace th::kit
