// The trailhaul-console program.
#include "console/console_app.h"

#include <sys/stat.h>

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
#include "engine/outside_input.h"
#include "engine/runtime.h"
#include "engine/store_path.h"
#include "platform/operator_settings.h"

namespace th::console {

namespace {
// A bad flag, or input that is not a script: a folder, a line past the bound.
constexpr int kUnreadableInput = 2;
}  // namespace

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

namespace {

enum class LineRead { Line, End, TooLong, Unreadable };

// One line of at most outside::kMaxScriptLineBytes: endless input without line breaks (/dev/zero)
// is refused at the bound instead of filling memory, and is not mistaken for the end of a script.
LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (!buffer) return LineRead::Unreadable;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) return line.empty() ? LineRead::End : LineRead::Line;
        if (c == '\n') return LineRead::Line;
        if (line.size() >= outside::kMaxScriptLineBytes) return LineRead::TooLong;
        line += char(c);
    }
}

}  // namespace

int runLines(ConsoleSession& session, std::istream& in, std::ostream& out, bool strict) {
    std::string line;
    for (std::size_t number = 1; !session.ended(); ++number) {
        const LineRead read = readLine(in, line);
        if (read == LineRead::End) break;
        if (read == LineRead::TooLong) {
            std::cerr << "trailhaul-console: line " << number << " is longer than " << outside::kMaxScriptLineBytes
                      << " bytes: this is not a command script\n";
            return kUnreadableInput;
        }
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
        // A folder opens as a stream that reads nothing: it would pass for an empty script.
        struct stat file {};
        if (::stat(options->scriptPath.c_str(), &file) == 0 && S_ISDIR(file.st_mode)) {
            std::cerr << "trailhaul-console: " << outside::escapeForLog(options->scriptPath)
                      << " is a folder, not a script file\n";
            return kUnreadableInput;
        }
        script.open(options->scriptPath, std::ios::binary);
        if (!script) {
            std::cerr << "trailhaul-console: cannot read " << outside::escapeForLog(options->scriptPath) << "\n";
            return kUnreadableInput;
        }
    } else if (struct stat input {}; ::fstat(0, &input) == 0 && S_ISDIR(input.st_mode)) {
        std::cerr << "trailhaul-console: standard input is a folder, not a script\n";
        return kUnreadableInput;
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
