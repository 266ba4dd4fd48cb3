// Keys pressed on the real X server (XTEST through xdotool) reach the game in its window: the
// arrow keys drive and turn the truck while a console script, fed line by line through a
// pipe, runs the frames and reads the truck's position.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "desktop/x_server.h"
#include "support/game_fixture.h"
#include "support/program_run.h"

namespace th::test {
namespace {

// The game with its script coming from a named pipe, and its replies read line by line.
class LiveGame {
public:
    LiveGame(const TempDir& dir) {
        const std::string fifo = dir.file("script.fifo");
        ::mkfifo(fifo.c_str(), 0600);
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        const std::string store = dir.file("store.sqlite");
        pid_ = ::fork();
        if (pid_ == 0) {
            const int devNull = ::open("/dev/null", O_RDWR);
            ::dup2(devNull, 0);
            ::dup2(out[1], 1);
            ::dup2(devNull, 2);
            ::close(out[0]);
            ::execl(TRAILHAUL_RUN_BIN, TRAILHAUL_RUN_BIN, "--store", store.c_str(), "--size", "1280x720", "--script",
                    fifo.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        replies_ = out[0];
        script_ = ::open(fifo.c_str(), O_WRONLY);
    }
    ~LiveGame() {
        if (script_ >= 0) ::close(script_);
        if (pid_ > 0) {
            int status = 0;
            for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(100000);
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
        if (replies_ >= 0) ::close(replies_);
    }
    // Ends the script (the player has the window from now on).
    void endScript() {
        if (script_ >= 0) ::close(script_);
        script_ = -1;
    }
    // Sends a signal and waits for the exit status (-1 when it did not exit within 30 s).
    int signalAndWait(int signal) {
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
    // Sends one line and returns the reply (empty after 60 s without one).
    std::string command(const std::string& line) {
        const std::string text = line + "\n";
        if (::write(script_, text.data(), text.size()) != ssize_t(text.size())) return {};
        std::string reply;
        pollfd p{replies_, POLLIN, 0};
        while (::poll(&p, 1, 60000) > 0) {
            char c = 0;
            if (::read(replies_, &c, 1) != 1 || c == '\n') break;
            reply += c;
        }
        return reply;
    }

private:
    pid_t pid_ = -1;
    int script_ = -1, replies_ = -1;
};

Vec3 parsePosition(const std::string& reply) {
    std::istringstream in(reply);
    Vec3 p;
    in >> p.x >> p.y >> p.z;
    return p;
}

int xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()); }

TEST(WindowKeyboard, ArrowKeysDriveAndTurnTheTruck) {
    ASSERT_TRUE(testDisplay().ready()) << testDisplay().error();
    TempDir dir;
    LiveGame game(dir);
    ASSERT_EQ(game.command("scene load MainLevel"), "ok");
    ASSERT_EQ(game.command("set InputSystem controllType 0"), "ok");  // keyboard
    ASSERT_EQ(game.command("advance 1"), "ok");
    // The window takes the keyboard focus (there is no window manager to give it).
    ASSERT_EQ(xdotool("search --sync --name Trailhaul windowfocus --sync"), 0);
    const Vec3 start = parsePosition(game.command("pos Truck0"));

    ASSERT_EQ(xdotool("keydown Up"), 0);
    ASSERT_EQ(game.command("advance 2"), "ok");
    const Vec3 straight = parsePosition(game.command("pos Truck0"));
    EXPECT_EQ(game.command("get VehicleController steerInput"), "float 0");

    ASSERT_EQ(xdotool("keydown Right"), 0);
    ASSERT_EQ(game.command("advance 2"), "ok");
    const Vec3 turned = parsePosition(game.command("pos Truck0"));
    EXPECT_EQ(game.command("get VehicleController steerInput"), "float 1");
    xdotool("keyup Right keyup Up");

    const Vec3 first = straight - start, second = turned - straight;
    EXPECT_GT(first.length(), 3.0f) << "the Up arrow drives the truck forward";
    // Turning right in this left-handed world (y up): the heading swings clockwise seen from above.
    EXPECT_GT(first.z * second.x - first.x * second.z, 0.0f);
    EXPECT_EQ(game.command("quit"), "ok");
}

// The mouse on the touch controls through the X server: holding the throttle drives, letting go
// stops driving.
TEST(WindowMouse, HoldingTheThrottleDrivesAndLettingGoStops) {
    ASSERT_TRUE(testDisplay().ready()) << testDisplay().error();
    TempDir dir;
    LiveGame game(dir);
    ASSERT_EQ(game.command("advance 0.5"), "ok");  // the menu's first run
    ASSERT_EQ(game.command("dialog no"), "ok");    // its gift offer
    ASSERT_EQ(game.command("scene load MainLevel"), "ok");
    ASSERT_EQ(game.command("advance 1"), "ok");
    ASSERT_EQ(xdotool("search --sync --name Trailhaul windowfocus --sync"), 0);
    // Canvas/MobileControls/Throttle is {1690, 740, 190, 300}: its middle at 1280x720.
    ASSERT_EQ(xdotool("search --name Trailhaul mousemove --window %1 1190 593 mousedown 1"), 0);
    ASSERT_EQ(game.command("advance 1.5"), "ok");
    EXPECT_EQ(game.command("get InputSystem motorInput"), "float 1");
    ASSERT_EQ(xdotool("mouseup 1"), 0);
    ASSERT_EQ(game.command("frames 2"), "ok");
    EXPECT_EQ(game.command("get InputSystem motorInput"), "float 0");
    EXPECT_EQ(game.command("quit"), "ok");
}

// The window closing (SDL turns a close request, or SIGTERM, into a quit) ends the game with
// the store committed.
TEST(WindowLife, ClosingTheWindowQuitsWithTheStoreCommitted) {
    ASSERT_TRUE(testDisplay().ready()) << testDisplay().error();
    TempDir dir;
    {
        LiveGame game(dir);
        ASSERT_EQ(game.command("prefs set-int WindowLifeKey 4242"), "ok");
        ASSERT_EQ(game.command("frames 2"), "ok");
        game.endScript();
        ::usleep(500000);  // the player's frames run on the real clock
        EXPECT_EQ(game.signalAndWait(SIGTERM), 0);
    }
    const std::string script = dir.file("read.txt");
    FILE* f = std::fopen(script.c_str(), "w");
    std::fputs("prefs get WindowLifeKey\n", f);
    std::fclose(f);
    const ProgramRun read = runProgram(TRAILHAUL_CONSOLE_BIN, dir, {"--store", dir.file("store.sqlite"), script});
    EXPECT_EQ(read.output, "int 4242\n");
}

}  // namespace
}  // namespace th::test
