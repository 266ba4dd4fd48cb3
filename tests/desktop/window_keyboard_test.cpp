// Keys pressed on the real X server (XTEST through xdotool) reach the game in its window: the
// arrow keys drive and turn the truck while a console script, fed line by line through a
// pipe, runs the frames and reads the truck's position. A virtual controller and a touch finger
// come in through the script's device lines (the X server has neither).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "desktop/scripted_game.h"
#include "desktop/x_server.h"
#include "support/game_fixture.h"
#include "support/program_run.h"

namespace th::test {
namespace {

// The number in a reply such as "float 0.99".
float reading(const std::string& reply) {
    std::istringstream in(reply);
    std::string type;
    float value = 0;
    in >> type >> value;
    return value;
}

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
    ScriptedGame game(dir);
    ASSERT_EQ(game.command("advance 0.5"), "ok");  // the menu's first run
    ASSERT_EQ(game.command("dialog no"), "ok");    // its gift offer, which would take the keys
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

// Distance on the ground between two positions.
float travelled(Vec3 from, Vec3 to) { return std::hypot(to.x - from.x, to.z - from.z); }
// Which way the heading swung from one leg of a drive to the next, seen from above: positive to
// the right in this left-handed world (y up).
float swing(Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 first = b - a, second = c - b;
    return first.z * second.x - first.x * second.z;
}

// The first start: the window takes the keyboard focus (there is no window manager to give it)
// and Escape answers the first run's gift offer No.
void startWithTheGiftOfferDeclined(ScriptedGame& game) {
    ASSERT_EQ(game.command("advance 0.5"), "ok");  // the menu's first run and its gift offer
    ASSERT_EQ(xdotool("search --sync --name Trailhaul windowfocus --sync"), 0);
    ASSERT_NE(game.command("dialogs"), "[]") << "the gift offer is open";
    ASSERT_EQ(xdotool("key Escape"), 0);
    ASSERT_EQ(game.command("advance 0.2"), "ok");
    ASSERT_EQ(game.command("dialogs"), "[]") << "Escape answered the gift offer";
}

// From the level map to level 1 with keys only, as a player does: the first arrow shows the
// focus (on level 1), Enter opens the garage, the arrows reach Play at the bottom right and
// Enter plays.
void keysToLevelOne(ScriptedGame& game) {
    ASSERT_EQ(xdotool("key Right"), 0);
    ASSERT_EQ(game.command("advance 0.1"), "ok");
    ASSERT_EQ(xdotool("key Return"), 0);
    ASSERT_EQ(game.command("advance 0.2"), "ok");
    ASSERT_EQ(game.command("active Menu/Garage"), "true") << "Enter pressed the focused level 1";
    ASSERT_EQ(xdotool("key Right"), 0);
    ASSERT_EQ(game.command("advance 0.1"), "ok");
    ASSERT_EQ(xdotool("key Down Down Down Down Right Right Right Down Down"), 0);
    ASSERT_EQ(game.command("advance 0.1"), "ok");
    ASSERT_EQ(xdotool("key Return"), 0);
    ASSERT_EQ(game.command("advance 1"), "ok");
    ASSERT_EQ(game.command("scene"), "MainLevel");
}

// A player's keyboard and controller through the menu into level 1 with no scene setting changed:
// the level starts in keyboard mode, the arrows and then a controller each drive and steer,
// Escape and Start pause and resume, Enter presses the focused Retry, Escape on the map asks
// before quitting, and a truck pushed off the map fails.
TEST(WindowPlayer, KeysAndAControllerDriveLevelOneReachedThroughTheMenu) {
    ASSERT_TRUE(testDisplay().ready()) << testDisplay().error();
    TempDir dir;
    ScriptedGame game(dir, "640x360");
    startWithTheGiftOfferDeclined(game);
    // Escape on the map asks before quitting; Escape again stays.
    ASSERT_EQ(xdotool("key Escape"), 0);
    ASSERT_EQ(game.command("advance 0.2"), "ok");
    EXPECT_EQ(game.command("log count quit: asking the player"), "1");
    ASSERT_EQ(xdotool("key Escape"), 0);
    ASSERT_EQ(game.command("advance 0.2"), "ok");
    EXPECT_EQ(game.command("log count quit: the player stays"), "1");
    EXPECT_EQ(game.command("scene"), "Menu");
    keysToLevelOne(game);
    EXPECT_EQ(game.command("get InputSystem controllType"), "int 0") << "keyboard mode";
    EXPECT_EQ(game.command("active Canvas/MobileControls"), "false");

    // The arrow keys: forward, then left while accelerating.
    const Vec3 start = parsePosition(game.command("pos Truck0"));
    ASSERT_EQ(xdotool("keydown Up"), 0);
    ASSERT_EQ(game.command("advance 5"), "ok");
    const Vec3 straight = parsePosition(game.command("pos Truck0"));
    ASSERT_EQ(xdotool("keydown Left"), 0);
    ASSERT_EQ(game.command("advance 1"), "ok");
    EXPECT_EQ(game.command("get VehicleController steerInput"), "float -1");
    EXPECT_EQ(game.command("get VehicleController motorInput"), "float 1");
    const Vec3 turned = parsePosition(game.command("pos Truck0"));
    ASSERT_EQ(xdotool("keyup Left keyup Up"), 0);
    EXPECT_GE(travelled(start, straight), 30.0f) << "the Up arrow drives level 1 forward";
    EXPECT_LT(swing(start, straight, turned), 0.0f) << "Left turns left";

    // Escape pauses and resumes; Enter presses the focused Retry of the pause menu.
    ASSERT_EQ(xdotool("key Escape"), 0);
    ASSERT_EQ(game.command("advance 0.2"), "ok");
    EXPECT_EQ(game.command("active Canvas/PauseMenu"), "true");
    EXPECT_EQ(game.command("timescale"), "0");
    ASSERT_EQ(xdotool("key Escape"), 0);
    ASSERT_EQ(game.command("advance 0.2"), "ok");
    EXPECT_EQ(game.command("active Canvas/PauseMenu"), "false");
    EXPECT_EQ(game.command("timescale"), "1");
    ASSERT_EQ(xdotool("key Escape"), 0);
    ASSERT_EQ(game.command("advance 0.1"), "ok");
    ASSERT_EQ(xdotool("key Down Down Left Return"), 0);  // Retry sits at the bottom left
    ASSERT_EQ(game.command("advance 1"), "ok");
    EXPECT_EQ(game.command("active Canvas/PauseMenu"), "false");
    const Vec3 again = parsePosition(game.command("pos Truck0"));
    EXPECT_LT(travelled(start, again), 1.0f) << "Retry put the truck back at the start";

    // A controller plugged in while the game runs: the right trigger drives, the stick steers.
    ASSERT_EQ(game.command("pad plug"), "ok");
    ASSERT_EQ(game.command("advance 0.2"), "ok");
    EXPECT_EQ(game.command("log count controller connected"), "1");
    ASSERT_EQ(game.command("pad axis righttrigger 32767"), "ok");
    ASSERT_EQ(game.command("advance 5"), "ok");
    const Vec3 padStraight = parsePosition(game.command("pos Truck0"));
    ASSERT_EQ(game.command("pad axis leftx 32767"), "ok");
    ASSERT_EQ(game.command("advance 1"), "ok");
    EXPECT_EQ(game.command("get VehicleController steerInput"), "float 1");
    const Vec3 padTurned = parsePosition(game.command("pos Truck0"));
    ASSERT_EQ(game.command("pad axis leftx 0"), "ok");
    ASSERT_EQ(game.command("pad axis righttrigger -32768"), "ok");
    EXPECT_GE(travelled(again, padStraight), 30.0f) << "the right trigger drives level 1 forward";
    EXPECT_GT(swing(again, padStraight, padTurned), 0.0f) << "the stick to the right turns right";
    // Start pauses and resumes.
    for (const char* expected : {"true", "false"}) {
        ASSERT_EQ(game.command("pad button start 1"), "ok");
        ASSERT_EQ(game.command("frames 2"), "ok");
        ASSERT_EQ(game.command("pad button start 0"), "ok");
        ASSERT_EQ(game.command("frames 2"), "ok");
        EXPECT_EQ(game.command("active Canvas/PauseMenu"), expected);
    }
    ASSERT_EQ(game.command("pad unplug"), "ok");
    ASSERT_EQ(game.command("frames 2"), "ok");

    // Pushed past the edge of the ground (the terrain is 510 m across), the truck fails at once
    // (well within 5 s).
    ASSERT_EQ(game.command("teleport Truck0 400 40 0"), "ok");
    ASSERT_EQ(game.command("advance 1"), "ok");
    EXPECT_EQ(game.command("active Canvas/LevelFail"), "true");
    EXPECT_EQ(game.command("active Canvas/OutOfFuel"), "false");
    EXPECT_EQ(game.command("quit"), "ok");
}

// The on-screen buttons, chosen in the settings (the "DesktopControls" key their row writes):
// the mouse holds the throttle while a finger holds the right arrow, both act; a release and a
// new press of the mouse within one frame keep the throttle held.
TEST(WindowPlayer, OnScreenButtonsTakeTheMouseAndAFingerAtOnce) {
    ASSERT_TRUE(testDisplay().ready()) << testDisplay().error();
    TempDir dir;
    ScriptedGame game(dir, "640x360");
    ASSERT_EQ(game.command("prefs set-int DesktopControls 1"), "ok");
    startWithTheGiftOfferDeclined(game);
    keysToLevelOne(game);
    EXPECT_EQ(game.command("active Canvas/MobileControls"), "true");
    // Canvas/MobileControls/Throttle is {1690, 740, 190, 300}: its middle at 640x360.
    ASSERT_EQ(xdotool("search --name Trailhaul mousemove --window %1 595 297 mousedown 1"), 0);
    // Canvas/MobileControls/Arrows/Right is {300, 800, 220, 220}.
    ASSERT_EQ(game.command("finger down 1 410 910"), "ok");
    ASSERT_EQ(game.command("advance 0.5"), "ok");
    EXPECT_EQ(game.command("get InputSystem motorInput"), "float 1");
    EXPECT_GT(reading(game.command("get InputSystem steerInput")), 0.9f);
    const Vec3 before = parsePosition(game.command("pos Truck0"));
    ASSERT_EQ(xdotool("mouseup 1 mousedown 1"), 0);
    ASSERT_EQ(game.command("frames 3"), "ok");
    EXPECT_EQ(game.command("get InputSystem motorInput"), "float 1") << "the new press was not lost";
    ASSERT_EQ(game.command("finger up 1 410 910"), "ok");
    ASSERT_EQ(game.command("frames 2"), "ok");
    EXPECT_EQ(game.command("get InputSystem steerInput"), "float 0");
    EXPECT_EQ(game.command("get InputSystem motorInput"), "float 1");
    ASSERT_EQ(game.command("advance 0.5"), "ok");
    EXPECT_GT(travelled(before, parsePosition(game.command("pos Truck0"))), 1.0f);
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
        ScriptedGame game(dir);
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
