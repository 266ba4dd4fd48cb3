// The window game as a child process whose console script comes through a named pipe, so a test
// can interleave commands, X events and real waiting, and read each reply as it comes.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "support/game_fixture.h"

namespace th::test {

class ScriptedGame {
public:
    // The game in a window of `size` on a store in dir, with environment (NAME, VALUE) added.
    explicit ScriptedGame(const TempDir& dir, const char* size = "1280x720",
                          const std::vector<std::pair<std::string, std::string>>& environment = {});
    // Waits up to 10 s for the game to end once its script has ended, then kills it.
    ~ScriptedGame();
    ScriptedGame(const ScriptedGame&) = delete;
    ScriptedGame& operator=(const ScriptedGame&) = delete;

    // Sends one line and returns the reply (empty after 60 s without one).
    std::string command(const std::string& line);
    // Ends the script (the player has the window from now on).
    void endScript();
    // Sends a signal and waits for the exit status (-1 when it did not exit within 30 s).
    int signalAndWait(int signal);
    // Quits through the script and waits for the process (its sound device closes its file).
    void quit();

private:
    void reap(int tenthsOfASecond);

    pid_t pid_ = -1;
    int script_ = -1, replies_ = -1;
};

}  // namespace th::test
