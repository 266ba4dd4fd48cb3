// The window game driven through a named pipe (see scripted_game.h).
#include "desktop/scripted_game.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/child_environment.h"
#include "support/program_run.h"

namespace th::test {

ScriptedGame::ScriptedGame(const TempDir& dir, const char* size,
                           const std::vector<std::pair<std::string, std::string>>& environment) {
    const std::string fifo = dir.file("script.fifo");
    ::mkfifo(fifo.c_str(), 0600);
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    const std::string store = dir.file("store.sqlite");
    // The game's per-user folders, session bus and caches under the test's folder, as for every
    // other child: nothing of the developer's settings, timers or desktop is touched. Made before
    // fork, so the child only calls exec.
    std::vector<std::string> overrides;
    for (const auto& [name, value] : environment) overrides.push_back(name + "=" + value);
    const ChildEnvironment childEnvironment(childUserRoot(dir), overrides);
    const char* const argv[] = {TRAILHAUL_RUN_BIN, "--store", store.c_str(), "--size", size,
                                "--script", fifo.c_str(), nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only standard output goes to the pipe, so error messages cannot mix with the replies.
        // Exit status 127 means that exec failed.
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, 0);
        ::dup2(out[1], 1);
        ::dup2(devNull, 2);
        ::close(out[0]);
        ::execve(TRAILHAUL_RUN_BIN, const_cast<char* const*>(argv), childEnvironment.envp());
        ::_exit(127);
    }
    ::close(out[1]);
    // With the parent's copy of the write end closed, reading reports the end once the game has
    // gone, instead of waiting for more.
    replies_ = out[0];
    // Opening a named pipe for writing blocks until a reader opens it, so the constructor returns
    // when the game is ready to take its script.
    script_ = ::open(fifo.c_str(), O_WRONLY);
}

// The script is closed first because its end is what tells the game to finish. The reply pipe
// stays open until the process is gone, so its last output still has a reader.
ScriptedGame::~ScriptedGame() {
    endScript();
    reap(100);
    if (replies_ >= 0) ::close(replies_);
}

// Polls every 0.1 s. If the loop already collected the child, the second waitpid returns -1 rather
// than 0 and nothing is killed. Clearing pid_ makes later calls do nothing.
void ScriptedGame::reap(int tenthsOfASecond) {
    if (pid_ <= 0) return;
    int status = 0;
    for (int i = 0; i < tenthsOfASecond && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(100000);
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

void ScriptedGame::endScript() {
    if (script_ >= 0) ::close(script_);
    script_ = -1;
}

// Death by a signal also gives -1. On a timeout pid_ is kept, so the destructor can still end the
// process.
int ScriptedGame::signalAndWait(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        ::usleep(100000);
    }
    return -1;
}

// Reads byte by byte up to the newline, so nothing of a following reply is swallowed. The 60 s
// apply to each byte anew, and a reply cut short is returned as far as it came.
std::string ScriptedGame::command(const std::string& line) {
    const std::string text = line + "\n";
    if (script_ < 0 || ::write(script_, text.data(), text.size()) != ssize_t(text.size())) return {};
    std::string reply;
    pollfd p{replies_, POLLIN, 0};
    while (::poll(&p, 1, 60000) > 0) {
        char c = 0;
        if (::read(replies_, &c, 1) != 1 || c == '\n') break;
        reply += c;
    }
    return reply;
}

// Waits for the reply before closing the script, then allows 30 s. Does nothing once the process
// has been collected.
void ScriptedGame::quit() {
    if (pid_ <= 0) return;
    command("quit");
    endScript();
    reap(300);
}

}  // namespace th::test
