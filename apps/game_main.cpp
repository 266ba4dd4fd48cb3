// trailhaul: the game. With a display it opens its window (apps/game_window.cpp); with none, or
// with --headless, it plays headless: one level with the autopilot at the wheel, on the
// player's real store, ending with one result line.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "content/asset_warm_up.h"
#include "content/engagement/engagement_services.h"
#include "content/game_content.h"
#include "content/level/headless_play.h"
#include "content/menu/menu_autoplay.h"
#include "engine/allocator_settings.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "engine/store_path.h"
#include "game_window.h"
#include "platform/operator_settings.h"

namespace {

struct GameOptions {
    bool headless = false;  // the only mode for now; also what runs without the flag
    std::string storePath;  // --store, else $TRAILHAUL_STORE, else the user's data folder
    double timeLimit = 900;  // simulated seconds before a run counts as stuck
    bool verbose = false;
    bool help = false;
    bool fromMenu = false;  // start at the first scene and play the menu before and after the level
    std::string settingsPath;  // --settings: read last, over the user's and $TRAILHAUL_SETTINGS
};

const char* kUsage =
    "usage: trailhaul [--headless] [--from-menu] [--store PATH] [--time-limit SECONDS] [--verbose]\n"
    "  --headless            play the stored level with the autopilot, without a window (the default with no display)\n"
    "  --from-menu           from the first scene: play the menu (newest open level, best truck\n"
    "                        owned or affordable, paint, one upgrade), the level, then the map again;\n"
    "                        prints a 'menu:' line before the result and a 'map: coins=N unlocked=U\n"
    "                        next=open|locked best=MM:SS' line after it\n"
    "  --store PATH          preferences store file (default: $TRAILHAUL_STORE, else the data folder)\n"
    "  --settings PATH       operator settings file, read over the user's and $TRAILHAUL_SETTINGS\n"
    "  --time-limit SECONDS  simulated seconds before the run ends as stuck (default 900)\n"
    "  --verbose             warnings and information to standard error too (errors always)\n"
    "Prints one line: 'result: finished level=L truck=T time=MM:SS best=MM:SS coins=N unlocked=U'\n"
    "or 'result: failed level=L truck=T reason=fail-area|fuel|stuck coins=N unlocked=U'.\n"
    "Exit status: 0 finished, 1 failed, 2 bad usage, 3 the store could not save everything\n"
    "(printed after the result; the error lines on standard error say what was lost).\n";

std::optional<GameOptions> parseOptions(int argc, char** argv, std::string& error) {
    GameOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--from-menu") {
            options.fromMenu = true;
        } else if (arg == "--store") {
            if (!value(options.storePath)) return std::nullopt;
        } else if (arg == "--settings") {
            if (!value(options.settingsPath)) return std::nullopt;
        } else if (arg == "--time-limit") {
            std::string text;
            if (!value(text)) return std::nullopt;
            char* end = nullptr;
            options.timeLimit = std::strtod(text.c_str(), &end);
            if (!end || *end || !(options.timeLimit > 0 && options.timeLimit <= 86400)) {
                error = "--time-limit takes seconds from 0 to 86400, got " + text;
                return std::nullopt;
            }
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            error = "unknown argument " + arg;
            return std::nullopt;
        }
    }
    return options;
}

// The whole loop as a player plays it: first scene, menu, level, menu. Prints the menu line, the
// result line and the map line (each as soon as it is known); the exit status as for one level.
int playFromMenu(th::Runtime& runtime, const th::content::HeadlessPlayOptions& play) {
    if (runtime.loadScene(0)) runtime.finishFrameNow();
    std::string error;
    const auto visit = th::content::playMenu(runtime, &error);
    if (!visit) {
        std::cerr << "trailhaul: " << error << "\n";
        return 1;
    }
    std::cout << th::content::visitLine(*visit) << std::endl;
    const th::content::PlayResult result = th::content::playStoredLevel(runtime, play);
    std::cout << th::content::resultLine(result) << std::endl;
    const auto map = th::content::readMap(runtime, visit->level, &error);
    if (!map) {
        std::cerr << "trailhaul: " << error << "\n";
        return 1;
    }
    std::cout << th::content::mapLine(*map) << std::endl;
    return result.finished ? 0 : 1;
}

// Status 3 when the run's changes did not all reach the store file (after the result lines,
// which still tell what was played); the store's error lines say why.
constexpr int kStoreNotSaved = 3;

int withStoreStatus(th::Runtime& runtime, int status) {
    runtime.shutdown();  // commits the store
    return runtime.prefs().unsavedKeys() > 0 ? kStoreNotSaved : status;
}

}  // namespace

int main(int argc, char** argv) {
    th::keepFreedMemoryForReuse();
    // With a display (and no headless flag) the game opens its window; when the window
    // cannot open it plays headless as before.
    if (th::game::wantsWindow(argc, argv)) {
        if (const auto status = th::game::runWindowGame(argc, argv)) return *status;
    }
    std::string error;
    const auto options = parseOptions(argc, argv, error);
    if (!options) {
        std::cerr << "trailhaul: " << error << "\n" << kUsage;
        return 2;
    }
    if (options->help) {
        std::cout << kUsage;
        return 0;
    }
    th::Log::setStderr(options->verbose);
    // Declared before the runtime, so its thread is joined after everything else has quit.
    const th::content::AssetWarmUp warmUp;
    // A bad settings file is an error line, which always reaches standard error.
    const auto settings = std::make_shared<th::OperatorSettings>(th::loadOperatorSettings(options->settingsPath));
    th::Runtime runtime(th::PrefsStore::open(th::resolveStorePath(options->storePath)));
    runtime.services().provide<th::OperatorSettings>(settings);
    // The engine's generator starts from a fixed seed so that tests and console scripts repeat;
    // a player's game draws its reminders and scenery afresh on every installation and start.
    runtime.random().seed(std::random_device{}());
    th::content::installGame(runtime);
    th::content::provideEngagementServices(runtime, th::content::EngagementMode::Desktop);
    th::content::HeadlessPlayOptions play;
    play.timeLimitSeconds = options->timeLimit;
    if (options->fromMenu) return withStoreStatus(runtime, playFromMenu(runtime, play));
    play.throughMenu = true;  // build index 0 and the menu's first-run step, as a start
    const th::content::PlayResult result = th::content::playStoredLevel(runtime, play);
    runtime.shutdown();  // the store is committed before the line is printed
    std::cout << th::content::resultLine(result) << std::endl;
    return withStoreStatus(runtime, result.finished ? 0 : 1);
}
