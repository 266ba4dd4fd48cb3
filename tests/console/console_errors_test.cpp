// Refused commands: each prints `error: why`, changes nothing and the session goes on;
// strict runs stop at the first one.
#include <sstream>

#include "console/console_app.h"
#include "lab_console.h"

namespace th::test {
namespace {

using ConsoleErrors = LabConsole;

// The lines run in one session without a reset, so a refusal with a side effect would show up in
// the checks after the table. The last line must itself be a refusal, because lastFailed is read
// right after it.
TEST_F(ConsoleErrors, EveryRefusalSaysWhy) {
    // The messages separate malformed text from a well-formed value that does not fit. laps has 3
    // entries, so index 3 is out of range while -1 is no index at all. A number after scene load
    // is taken as a build index and other text as a name. An argument is the whole rest of the
    // line, which is why "1 2" is refused as one int. Inner is found but inactive, while UI/Nope
    // is not found.
    run({
        {"frobnicate", "error: unknown command 'frobnicate' (try help)"},
        {"press \"UI/Go", "error: unterminated quote"},
        {"scene load Nowhere", "error: no scene named Nowhere in the build list"},
        {"scene load 9", "error: no scene with build index 9"},
        {"scene unload", "error: usage: scene | scene load NAME|INDEX"},
        {"frames -1", "error: frame count must not be negative"},
        {"frames many", "error: usage: frames N"},
        {"advance 1e12", "error: seconds must be between 0 and 86400"},
        {"advance nan", "error: usage: advance SECONDS"},
        {"timescale -1", "error: time scale must be a number of at least 0"},
        {"call Nobody Ping", "error: unknown type Nobody"},
        {"call Probe Nothing", "error: Probe has no operation Nothing"},
        {"call Probe#5 Ping", "error: no active Probe#5"},
        {"call Probe#x Ping", "error: bad instance number in 'Probe#x'"},
        {"call Probe Ping 3", "error: Ping takes no argument"},
        {"call Probe AddScore", "error: AddScore needs an int argument"},
        {"call Probe AddScore x", "error: AddScore takes an int (an enum by its number), got 'x'"},
        {"call Probe AddScore 1 2", "error: AddScore takes an int (an enum by its number), got '1 2'"},
        {"call Probe SetSpeed fast", "error: SetSpeed takes a number, got 'fast'"},
        {"call Probe Arm maybe", "error: Arm takes true or false, got 'maybe'"},
        {"get Probe nothing", "error: Probe has no field nothing"},
        {"get Probe laps", "error: Probe.laps is an array of 3 entries: give an INDEX"},
        {"get Probe laps 3", "error: index 3 out of range (3 entries)"},
        {"get Probe laps -1", "error: bad index '-1'"},
        {"get Probe score 0", "error: Probe.score is not an array"},
        {"set Probe score abc", "error: Probe.score: expected an integer"},
        {"set Probe armed maybe", "error: Probe.armed: expected true or false"},
        {"set Probe label hi", "error: Probe.label: this field cannot be set from text"},
        {"set Probe laps 9", "error: usage: set TYPE[#K] FIELD INDEX VALUE (Probe.laps is an array)"},
        {"press UI/Nope", "error: no object at UI/Nope"},
        {"press UI/Label", "error: no Button on UI/Label"},
        {"press UI/Locked", "error: button UI/Locked is not interactable"},
        {"press UI/Panel/Inner", "error: UI/Panel/Inner is inactive"},
        {"press @Probe.missing", "error: Probe.missing is empty"},
        {"press @Probe.score", "error: Probe.score is not a scene object or widget"},
        {"press @Probe.laps", "error: Probe.laps is an array: give [INDEX]"},
        {"press @Probe.stops[9]", "error: index 9 out of range (2 entries)"},
        {"press @Probe.nothing", "error: Probe has no field nothing"},
        {"press @", "error: missing type name"},
        {"toggle UI/Sound maybe", "error: usage: toggle PATH on|off"},
        {"toggle UI/Go on", "error: no Toggle on UI/Go"},
        {"slider UI/Meter inf", "error: usage: slider PATH VALUE"},
        {"text UI/Go", "error: no Text on UI/Go"},
        {"active UI/Nope", "error: no object at UI/Nope"},
        {"find name Brain", "error: usage: find tag TAG"},
        {"pos", "error: usage: pos PATH"},
        {"teleport Cart 1 2", "error: usage: teleport PATH X Y Z | teleport PATH to PATH2"},
        {"teleport Cart to Nowhere", "error: no object at Nowhere"},
        {"prefs set-int k 1.5", "error: expected a 32-bit integer, got '1.5'"},
        {"prefs set-int k 99999999999", "error: expected a 32-bit integer, got '99999999999'"},
        {"prefs set-float k nan", "error: expected a finite number, got 'nan'"},
        {"prefs set-string k",
         "error: usage: prefs get|has KEY | prefs set-int|set-float|set-string KEY VALUE | prefs dump"},
        {"input axis Horizontal fast", "error: expected a number, got 'fast'"},
        {"input key sideways E",
         "error: usage: input axis NAME VALUE | input key down|up KEY | input accel X Y Z | input pointer "
         "down|up|move X Y"},
        {"log count", "error: usage: log count|last TEXT"},
        {"restart now", "error: usage: restart"},
        {"expect \"int 6\" get Probe score", "error: expected int 6, got int 5"},
        {"expect ok press UI/Locked", "error: expected ok, got error: button UI/Locked is not interactable"},
    });
    // Reports on the latest command only: true after the refused expect, and false again below
    // once an accepted command has run.
    EXPECT_TRUE(session->lastFailed());
    // None of it changed anything.
    run({
        {"get Probe score", "int 5"},
        {"get Probe pings", "int 0"},
        {"get Probe laps 2", "int 64"},
        {"prefs dump", "{}"},
        {"timescale", "1"},
        {"scene", "Lab"},
    });
    EXPECT_FALSE(session->lastFailed());
}

// Boot has no Probe, so instance fields and operations have nothing to act on. Statics belong to
// the type: launches keeps the 2 counted while Lab was loaded, and motto can still be set. The
// registered instance went away with its scene and reads as none. exists answers false where the
// other commands report an error.
TEST_F(ConsoleErrors, TypesWithoutAnInstanceStillShowTheirStatics) {
    run({
        {"scene load Boot", "ok"},
        {"call Probe Ping", "error: no Probe in the scene"},
        {"get Probe score", "error: no Probe in the scene"},
        {"exists @Probe", "false"},
        {"get Probe launches", "int 2"},
        {"get Probe instance", "none"},
        {"set Probe motto calm", "ok"},
        {"get Probe motto", "string \"calm\""},
    });
}

TEST_F(ConsoleErrors, StrictStopsAtTheFirstError) {
    // The bad command stands between two good ones, so the last "int 5" appears only if the run
    // went on. The comment and the blank line add nothing to the output.
    const std::string script = "get Probe score\n# comment\n\nfrobnicate\nget Probe score\n";
    {
        std::istringstream in(script);
        std::ostringstream out;
        // The return value serves as an exit status: 1 when a strict run stops at an error.
        EXPECT_EQ(console::runLines(*session, in, out, true), 1);
        EXPECT_EQ(out.str(), "int 5\nerror: unknown command 'frobnicate' (try help)\n");
    }
    {
        std::istringstream in(script);
        std::ostringstream out;
        // The same session runs the script again, so the strict stop did not end it. Without
        // strict the error is still printed, but the result is 0.
        EXPECT_EQ(console::runLines(*session, in, out, false), 0);
        EXPECT_EQ(out.str(), "int 5\nerror: unknown command 'frobnicate' (try help)\nint 5\n");
    }
    {
        // Nothing is read after quit.
        std::istringstream in("quit\nget Probe score\n");
        std::ostringstream out;
        EXPECT_EQ(console::runLines(*session, in, out, true), 0);
        EXPECT_EQ(out.str(), "ok\n");
        // Quit is final for the session and not just for that run, so this block has to come last
        // in the test.
        EXPECT_EQ(session->execute("scene"), "error: the session has quit");
    }
}

TEST_F(ConsoleErrors, AnExceptionFromGameCodeIsAnErrorLine) {
    // The object is added to the running scene directly, since nothing in the lab throws. The
    // press command calls the listener, and the exception has to be caught before it leaves
    // execute; its text becomes the answer. The second step shows that the session still works and
    // the lab is unchanged.
    session->runtime().createObject("Thrower").add<Button>().onClick.add(
        [] { throw std::runtime_error("boom"); });
    run({
        {"press Thrower", "error: exception: boom"},
        {"get Probe score", "int 5"},
    });
}

}  // namespace
}  // namespace th::test
