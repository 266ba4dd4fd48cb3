// One console run: the store file, the runtime on it, how scenes and types are installed, and
// the commands. execute() takes one line and gives back the one line the console prints.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/command_table.h"
#include "engine/log.h"

namespace th {
class Runtime;
}

namespace th::console {

class ConsoleSession {
public:
    // Registers scenes, types and services on each new runtime: the first start and every restart.
    using Installer = std::function<void(Runtime&)>;

    // Starts like the game: a runtime on the store at storePath, with build index 0 loaded and
    // completed when the build list has one.
    ConsoleSession(std::string storePath, Installer install);
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    // Runs one line. Returns the line to print, `error: ...` on failure, or an empty string
    // for a blank or comment line. The answer never contains a line break.
    std::string execute(std::string_view line);
    // Whether the last non-blank line failed.
    bool lastFailed() const { return lastFailed_; }
    // After `quit`: the runtime is gone and the store committed.
    bool ended() const { return !runtime_; }

    Runtime& runtime() { return *runtime_; }
    const std::string& storePath() const { return storePath_; }
    // Log lines written since the session started (across restarts).
    const LogCapture& log() const { return *log_; }
    const CommandTable& commands() const { return commands_; }

    // A new process on the same store: the runtime quits (store committed), every static goes
    // back to its default, and a new runtime starts with build index 0 loaded.
    void restart();
    // Quits the runtime and waits for the store to commit. Returns how many changed keys could
    // not be saved (0 when everything reached the file).
    std::size_t quit();

private:
    void start();
    Reply run(std::string_view line, bool& blank);
    Reply dispatch(Args words);

    std::string storePath_;
    Installer install_;
    std::unique_ptr<LogCapture> log_;
    int logSink_ = 0;
    CommandTable commands_;
    std::unique_ptr<Runtime> runtime_;
    bool lastFailed_ = false;
};

}  // namespace th::console
