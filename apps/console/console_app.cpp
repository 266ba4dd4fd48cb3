// The trailhaul-console program.
#include "console/console_app.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string_view>

#include "console/demo_scenes.h"
#include "content/engagement/engagement_services.h"
#include "content/assets_folder.h"
#include "content/game_content.h"
#include "platform/headless_platform.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/store_path.h"
#include "platform/operator_settings.h"

namespace th::console {

const char* usageText() {
    return "usage: trailhaul-console [--store PATH] [--strict] [--verbose] [--scene-set game|test] [SCRIPT]\n"
           "Runs the game headless and reads one command per line from SCRIPT or standard input;\n"
           "each command prints one line (an answer, ok, or error: why). `help` lists the commands.\n"
           "  --store PATH       preferences store file (default: $TRAILHAUL_STORE, else the data folder)\n"
           "  --strict           exit with status 1 at the first error\n"
           "  --verbose          copy warnings and information to standard error (errors always)\n"
           "  --scene-set NAME   game (default) or test, a small built-in demo scene set\n"
           "  --settings PATH    operator settings file, read over the user's and $TRAILHAUL_SETTINGS\n"
           "  --help             this text\n";
}

std::optional<ConsoleOptions> parseOptions(int argc, const char* const* argv, std::string& error) {
    ConsoleOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--strict")
            options.strict = true;
        else if (arg == "--verbose")
            options.verbose = true;
        else if (arg == "--store") {
            if (!value(options.storePath)) return std::nullopt;
            if (options.storePath.empty()) {
                error = "--store needs a file path";
                return std::nullopt;
            }
        } else if (arg == "--settings") {
            if (!value(options.settingsPath)) return std::nullopt;
            if (options.settingsPath.empty()) {
                error = "--settings needs a file path";
                return std::nullopt;
            }
        } else if (arg == "--scene-set") {
            if (!value(options.sceneSet)) return std::nullopt;
            if (!installerFor(options.sceneSet)) {
                error = "unknown scene set '" + options.sceneSet + "' (game or test)";
                return std::nullopt;
            }
        } else if (arg.starts_with("-") && arg != "-") {
            error = "unknown flag " + std::string(arg);
            return std::nullopt;
        } else if (options.scriptPath.empty()) {
            options.scriptPath = std::string(arg);
        } else {
            error = "only one script file can be given";
            return std::nullopt;
        }
    }
    if (options.scriptPath == "-") options.scriptPath.clear();
    return options;
}

ConsoleSession::Installer withSettings(std::shared_ptr<OperatorSettings> settings, ConsoleSession::Installer install) {
    return [settings = std::move(settings), install = std::move(install)](Runtime& rt) {
        rt.services().provide<OperatorSettings>(settings);
        if (install) install(rt);
    };
}

ConsoleSession::Installer installerFor(const std::string& sceneSet) {
    if (sceneSet == "game") {
        // One platform for the whole session: its records (toasts, links, ad calls) outlive
        // restarts as the log does, while each new runtime is a fresh process on it.
        auto platform = std::make_shared<HeadlessPlatform>(content::gameAssetsDir() + "/ads");
        return [platform](Runtime& rt) {
            platform->install(rt);
            content::installGame(rt);
            content::provideEngagementServices(rt, content::EngagementMode::Headless);
        };
    }
    if (sceneSet == "test") return [](Runtime& rt) { installDemoScenes(rt); };
    return {};
}

int runLines(ConsoleSession& session, std::istream& in, std::ostream& out, bool strict) {
    std::string line;
    while (!session.ended() && std::getline(in, line)) {
        const std::string reply = session.execute(line);
        if (reply.empty()) continue;
        out << reply << '\n' << std::flush;
        // Nobody reads the answers any more: stop, and let the caller commit the store.
        if (!out) return 1;
        if (strict && session.lastFailed()) return 1;
    }
    return 0;
}

int consoleMain(int argc, const char* const* argv) {
    std::string error;
    std::optional<ConsoleOptions> options = parseOptions(argc, argv, error);
    if (!options) {
        std::cerr << "trailhaul-console: " << error << "\n" << usageText();
        return 2;
    }
    if (options->help) {
        std::cout << usageText();
        return 0;
    }
    std::ifstream script;
    if (!options->scriptPath.empty()) {
        script.open(options->scriptPath);
        if (!script) {
            std::cerr << "trailhaul-console: cannot read " << options->scriptPath << "\n";
            return 2;
        }
    }
    // Standard output carries only the answers, one line per command.
    Log::setStderr(options->verbose);
    // A reader that goes away must not kill the process before the store is committed.
    std::signal(SIGPIPE, SIG_IGN);
    // Read once: a restart is a new process on the same store and the same settings.
    auto settings = std::make_shared<OperatorSettings>(loadOperatorSettings(options->settingsPath));
    ConsoleSession session(resolveStorePath(options->storePath), withSettings(settings, installerFor(options->sceneSet)));
    const int status = runLines(session, script.is_open() ? script : std::cin, std::cout, options->strict);
    session.quit();  // the store is committed before the process ends
    return status;
}

}  // namespace th::console
