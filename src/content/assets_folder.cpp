// The game's data folder, found from the environment, the program's own place, or the build.
#include "content/assets_folder.h"

#include <filesystem>
#include <system_error>

#include "engine/user_folders.h"

namespace th::content {
namespace {

namespace fs = std::filesystem;

// The installed data folder relative to the program's folder, as CMake's install layout puts it
// for the commands in bin and the window program in libexec/trailhaul.
std::string installedAssetsDir() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    for (const char* relative : {TRAILHAUL_INSTALLED_ASSETS_FROM_BIN, TRAILHAUL_INSTALLED_ASSETS_FROM_LIBEXEC}) {
        const fs::path folder = program.parent_path() / relative;
        // The terrain is what every start reads first: a folder without it is not a data folder.
        if (fs::is_regular_file(folder / "terrain.json", error)) return folder.lexically_normal().string();
    }
    return {};
}

}  // namespace

std::string gameAssetsDir() {
    std::string fromEnvironment = environmentValue("TRAILHAUL_ASSETS_DIR");
    if (!fromEnvironment.empty()) return fromEnvironment;
    std::string installed = installedAssetsDir();
    if (!installed.empty()) return installed;
    return TRAILHAUL_ASSETS_DIR;
}

}  // namespace th::content
