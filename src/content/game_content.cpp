// The game's build list.
#include "content/game_content.h"

#include <cstdlib>
#include <string>

#include "content/assets_folder.h"
#include "content/scene_builders.h"
#include "content/scene_names.h"
#include "engine/log.h"
#include "engine/outside_input.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "engine/web_request.h"
#include "kit/assets.h"
#include "level/ghost_store.h"
#include "platform/game_backend.h"
#include "platform/installed_packages.h"
#include "platform/operator_settings.h"

namespace th::content {

// Safe to repeat for a new runtime: the assets folder is process-wide and left alone when
// unchanged, while services, types and scenes are set up on the runtime passed in or registered
// again.
void installGame(th::Runtime& runtime) {
    const std::string assets = gameAssetsDir();
    Log::info("data files from " + outside::escapeForLog(assets));
    // Unchanged when already set (AssetWarmUp's thread may be reading it).
    if (kit::assetsDir() != assets) kit::setAssetsDir(assets);
    const OperatorSettings& settings = operatorSettings(runtime);
    // Set before the backend client is made, since that client sends through this same web object.
    runtime.web().setTimeouts({settings.httpConnectTimeout, settings.httpTimeout});
    // Real clients unless the caller (a test) provided its own.
    if (!runtime.services().find<GameBackend>())
        runtime.services().provide<GameBackend>(std::make_shared<HttpGameBackend>(runtime.web(), settings.backendUrl));
    // The ghost folder is derived from the preferences file's path, so a runtime with another
    // store gets the folder that belongs to it.
    if (!runtime.services().find<GhostStore>())
        runtime.services().provide<GhostStore>(
            std::make_shared<GhostStore>(GhostStore::folderBeside(runtime.prefs().path())));
    if (!runtime.services().find<InstalledPackages>())
        runtime.services().provide<InstalledPackages>(std::make_shared<DesktopEntryPackages>());
    registerGameTypes();
    // Only the builders are handed over here; a scene's objects are made when it is loaded. The
    // indices must match the constants that loadScene callers use.
    runtime.addScene(std::string(kFirstScene), kFirstSceneIndex, buildFirstScene);
    runtime.addScene(std::string(kMenuScene), kMenuSceneIndex, buildMenuScene);
    // Day and night share one builder, and the flag is true for night.
    runtime.addScene(std::string(kDayLevelScene), kDayLevelIndex, [](Runtime& rt) { buildLevelScene(rt, false); });
    runtime.addScene(std::string(kNightLevelScene), kNightLevelIndex, [](Runtime& rt) { buildLevelScene(rt, true); });
}

}  // namespace th::content
