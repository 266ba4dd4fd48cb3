// The trailhaul-console program: its flags and the loop that feeds lines to a session.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "console/console_session.h"

namespace th {
struct OperatorSettings;
}

namespace th::console {

struct ConsoleOptions {
    std::string storePath;   // --store, else $TRAILHAUL_STORE, else the user's data folder
    std::string scriptPath;  // empty: standard input
    std::string sceneSet = "game";
    std::string settingsPath;  // --settings: read last, over the user's and $TRAILHAUL_SETTINGS
    bool strict = false;   // stop with status 1 at the first error
    bool verbose = false;  // log lines to standard error too
    bool help = false;
};

// Reads the command line; on a bad flag returns nothing and sets error.
std::optional<ConsoleOptions> parseOptions(int argc, const char* const* argv, std::string& error);
const char* usageText();
// How the named scene set registers its scenes: "game" (the real content) or "test" (the demo
// scenes). Empty when the name is unknown.
ConsoleSession::Installer installerFor(const std::string& sceneSet);
// Hands the operator settings to each new runtime before the scenes are installed.
ConsoleSession::Installer withSettings(std::shared_ptr<OperatorSettings> settings, ConsoleSession::Installer install);

// Feeds each line of in to the session and writes each answer to out, flushed at once.
// Returns the exit status: 0, or 1 when strict and a command failed or when out cannot be written.
int runLines(ConsoleSession& session, std::istream& in, std::ostream& out, bool strict);

// The whole program: flags, the store, the session, the loop.
int consoleMain(int argc, const char* const* argv);

}  // namespace th::console
