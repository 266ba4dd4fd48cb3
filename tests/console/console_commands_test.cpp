// Every console command on the lab scene, as a table of lines and what each prints.
#include "engine/input.h"
#include "engine/runtime.h"
#include "lab_console.h"

namespace th::test {
namespace {

using ConsoleCommands = LabConsole;

TEST_F(ConsoleCommands, StartsWithBuildIndexZeroAndLoadsScenesAtOnce) {
    // Needs its own store file and session, because the fixture has already loaded Lab in the
    // other one.
    console::ConsoleSession fresh(dir.file("other.sqlite"), installLab);
    EXPECT_EQ(fresh.execute("scene"), "Boot");
    EXPECT_EQ(fresh.execute("exists Splash"), "true");
    // The load is complete when the answer comes: old scene gone, new one live and created.
    EXPECT_EQ(fresh.execute("scene load Lab"), "ok");
    EXPECT_EQ(fresh.execute("exists Splash"), "false");
    // The lab has two Probes, and each adds one to the static count when created. The fixture's
    // session has already counted two, so 2 and not 4 shows that a new session starts its statics
    // afresh.
    EXPECT_EQ(fresh.execute("get Probe launches"), "int 2");
    EXPECT_EQ(fresh.execute("scene load 0"), "ok");
    EXPECT_EQ(fresh.execute("scene"), "Boot");
    EXPECT_EQ(fresh.execute("exists UI/Label"), "false");
}

// The first word of an answer names the kind of value, and a reference prints the state that
// matters for what it points at: a Toggle its on, an Image its fill, an object its active flag. An
// empty reference prints none. Plain Probe and Probe#0 both reach Brain with score 5, while
// Probe#1 is Spare with 7. Statics such as launches are read with the same syntax.
TEST_F(ConsoleCommands, GetReadsEveryFieldKind) {
    run({
        {"scene", "Lab"},
        {"get Probe score", "int 5"},
        {"get Probe speed", "float 430"},
        {"get Probe armed", "bool false"},
        {"get Probe name", "string \"yes\""},
        {"get Probe gear", "int 1"},
        {"get Probe spot", "vec3 1 2.5 -3"},
        {"get Probe panel", "active false"},
        {"get Probe label", "text \"03:07\""},
        {"get Probe meter", "value 99"},
        {"get Probe sound", "on false"},
        {"get Probe go", "interactable true"},
        {"get Probe bar", "fill 0.6"},
        {"get Probe horn", "playing true"},
        {"get Probe cam", "far 430"},
        {"get Probe bloom", "enabled false"},
        {"get Probe missing", "none"},
        {"get Probe laps 1", "int 59"},
        {"get Probe stops 0", "active true"},
        {"get Probe#0 score", "int 5"},
        {"get Probe#1 score", "int 7"},
        {"get Probe launches", "int 2"},
        {"get Probe motto", "string \"steady\""},
        {"get Probe instance", "active true"},
    });
}

// Each call is checked by reading back the field it changes: 5 + 3 makes score 8 on Brain, and 7 -
// 7 makes 0 on Spare, with Brain's 8 left alone. A string argument takes the rest of the line, so
// quotes are needed only to keep details such as the double space.
TEST_F(ConsoleCommands, CallRunsOperationsOfEveryArgumentKind) {
    run({
        {"call Probe Ping", "ok"},
        {"get Probe pings", "int 1"},
        {"call Probe AddScore 3", "ok"},
        {"get Probe score", "int 8"},
        {"call Probe SetSpeed 12.5", "ok"},
        {"get Probe speed", "float 12.5"},
        {"call Probe Rename \"two  words\"", "ok"},
        {"get Probe name", "string \"two  words\""},
        {"call Probe Rename plain words", "ok"},
        {"get Probe name", "string \"plain words\""},
        {"call Probe Arm true", "ok"},
        {"get Probe armed", "bool true"},
        {"call Probe Shift 2", "ok"},
        {"get Probe gear", "int 2"},
        {"call Probe#1 AddScore -7", "ok"},
        {"get Probe#1 score", "int 0"},
        {"get Probe score", "int 8"},
        // A routine by name runs its first part now and the rest on scaled time.
        {"call Probe PingLater", "ok"},
        {"get Probe pings", "int 1"},
        {"advance 0.5", "ok"},
        {"get Probe pings", "int 2"},
    });
}

// An array takes its index before the value, so "laps 2 70" writes 70 to entry 2. In the quoted
// name, the outer quotes delimit the value and the escaped ones belong to it. A static is set
// through the type like any other field, though it is shared by both Probes.
TEST_F(ConsoleCommands, SetWritesFieldsArrayEntriesAndStatics) {
    run({
        {"set Probe score 42", "ok"},
        {"get Probe score", "int 42"},
        {"set Probe speed 0.25", "ok"},
        {"get Probe speed", "float 0.25"},
        {"set Probe armed true", "ok"},
        {"get Probe armed", "bool true"},
        {"set Probe name \"\\\"quoted\\\"\"", "ok"},
        {"get Probe name", "string \"\\\"quoted\\\"\""},
        {"set Probe name two words", "ok"},
        {"get Probe name", "string \"two words\""},
        {"set Probe gear 0", "ok"},
        {"get Probe gear", "int 0"},
        {"set Probe laps 2 70", "ok"},
        {"get Probe laps 2", "int 70"},
        {"set Probe#1 score 1", "ok"},
        {"get Probe#1 score", "int 1"},
        {"set Probe motto calm", "ok"},
        {"get Probe motto", "string \"calm\""},
    });
}

// A widget is reached by its path or by an @ reference through a Probe field, and both lead to the
// same object: pressing UI/Go and then @Probe.go brings pings to 2. The toggle changes armed
// through its listener, and a slider value of 250 is held to the maximum of 100. Inner is inactive
// because its parent Panel is, yet it still exists.
TEST_F(ConsoleCommands, WidgetsAndPaths) {
    run({
        {"text UI/Label", "\"03:07\""},
        {"text \"UI/Two words\"", "\"spaced \\\"name\\\"\""},
        {"press UI/Go", "ok"},
        {"get Probe pings", "int 1"},
        {"toggle UI/Sound on", "ok"},
        {"get Probe sound", "on true"},
        {"get Probe armed", "bool true"},
        {"toggle UI/Sound off", "ok"},
        {"get Probe armed", "bool false"},
        {"slider UI/Meter 12.5", "ok"},
        {"get Probe meter", "value 12.5"},
        {"slider UI/Meter 250", "ok"},
        {"get Probe meter", "value 100"},
        {"active UI/Label", "true"},
        {"active UI/Panel", "false"},
        {"active UI/Panel/Inner", "false"},
        {"exists UI/Panel/Inner", "true"},
        {"exists UI/Nothing", "false"},
        {"exists @Probe.missing", "false"},
        {"exists @Probe#1", "true"},
        {"exists @Probe#2", "false"},
        {"active @Probe.panel", "false"},
        {"text @Probe.label", "\"03:07\""},
        {"press @Probe.go", "ok"},
        {"get Probe pings", "int 2"},
        {"pos @Probe.stops[0]", "0 0 50"},
        {"pos @Gate", "0 0 50"},
        {"active @Probe.instance", "true"},
    });
}

// Teleport takes world positions. Rig stands at x 10, so moving its child to world x 1 leaves a
// local x of 1 - 10 = -9. The gate counts entries, not steps spent inside, so the cart must be
// moved out and given frames there before a second teleport can raise hits to 2.
TEST_F(ConsoleCommands, ObjectsFindPositionsAndTeleportsIntoATrigger) {
    run({
        {"find tag MainCamera", "Rig/Cam"},
        {"find tag Nobody", "none"},
        {"pos Rig/Cam", "10 2 -5"},
        {"localpos Rig/Cam", "0 2 -5"},
        {"teleport Rig/Cam 1 1 1", "ok"},
        {"pos Rig/Cam", "1 1 1"},
        {"localpos Rig/Cam", "-9 1 1"},
        {"get Gate hits", "int 0"},
        // The cart's body goes along, so the next physics step finds it inside the gate.
        {"teleport Cart to Gate", "ok"},
        {"pos Cart", "0 0 50"},
        {"frames 3", "ok"},
        {"get Gate hits", "int 1"},
        {"teleport Cart 5 6 7", "ok"},
        {"pos Cart", "5 6 7"},
        {"frames 3", "ok"},
        {"teleport Cart to @Gate", "ok"},
        {"frames 3", "ok"},
        {"get Gate hits", "int 2"},
    });
}

// A key holds one value of one type, so set-int on lab.note replaces the string. The dump lists
// keys in sorted order, not in the order they were written, and prints 0.1 in short form without
// the digits a float would add.
TEST_F(ConsoleCommands, PrefsReadWriteAndDump) {
    run({
        {"prefs get lab.level", "absent"},
        {"prefs has lab.level", "false"},
        {"prefs set-int lab.level 5", "ok"},
        {"prefs get lab.level", "int 5"},
        {"prefs has lab.level", "true"},
        {"prefs set-float lab.far 430", "ok"},
        {"prefs get lab.far", "float 430"},
        {"prefs set-string lab.rated yes", "ok"},
        {"prefs get lab.rated", "string \"yes\""},
        {"prefs set-string lab.note \"two  words\"", "ok"},
        {"prefs get lab.note", "string \"two  words\""},
        {"prefs set-int lab.note 3", "ok"},
        {"prefs get lab.note", "int 3"},
        {"prefs set-float lab.ratio 0.1", "ok"},
        {"prefs get lab.ratio", "float 0.1"},
        {"prefs dump", R"({"lab.far":430,"lab.level":5,"lab.note":3,"lab.rated":"yes","lab.ratio":0.1})"},
    });
}

// Commands write straight into the runtime's input, so the checks below can read it before a frame
// has run. The axis value -3 is limited to -1.
TEST_F(ConsoleCommands, InputIsWrittenAsThePlatformWould) {
    run({
        {"input axis Horizontal 0.5", "ok"},
        {"input axis Vertical -3", "ok"},
        {"input key down E", "ok"},
        {"input accel 0 -9.8 0.5", "ok"},
        {"input pointer down 100 200", "ok"},
    });
    Input& in = session->runtime().input();
    EXPECT_EQ(in.axis("Horizontal"), 0.5f);
    EXPECT_EQ(in.axis("Vertical"), -1.0f);
    EXPECT_TRUE(in.keyDown("E"));
    EXPECT_TRUE(in.key("E"));
    EXPECT_EQ(in.acceleration(), (Vec3{0, -9.8f, 0.5f}));
    EXPECT_TRUE(in.pointer().held);
    EXPECT_EQ(in.pointer().x, 100.f);
    // The frame must come before the releases: it ends the one in which E went down. No frame
    // follows them, because keyUp and upThisFrame hold only for the frame of the release.
    run({{"frames 1", "ok"}, {"input key up E", "ok"}, {"input pointer up 5 6", "ok"}});
    EXPECT_FALSE(in.keyDown("E"));
    EXPECT_FALSE(in.key("E"));
    EXPECT_TRUE(in.keyUp("E"));
    EXPECT_FALSE(in.pointer().held);
    EXPECT_TRUE(in.pointer().upThisFrame);
}

TEST_F(ConsoleCommands, TimeScaleStopsScaledTime) {
    run({
        {"timescale", "1"},
        {"timescale 0", "ok"},
        {"timescale", "0"},
        {"call Probe PingLater", "ok"},
        {"advance 2", "ok"},
        {"get Probe pings", "int 0"},
        {"timescale 0.5", "ok"},
        {"advance 0.5", "ok"},
        {"get Probe pings", "int 0"},
        {"advance 0.55", "ok"},
        {"get Probe pings", "int 1"},
    });
}

// The search text may match any part of a line, so "shouts: hello" finds one of the two shouts and
// "probe shouts" finds both; last gives the newest match. A line break inside a message is printed
// as a backslash and n, which keeps every answer on one line for a reader that takes one line per
// command.
TEST_F(ConsoleCommands, LogCountsAndFindsLines) {
    run({
        {"log count probe shouts", "0"},
        {"log last probe shouts", "none"},
        {"call Probe Shout hello there", "ok"},
        {"call Probe Shout \"again\"", "ok"},
        {"log count probe shouts", "2"},
        {"log count \"shouts: hello\"", "1"},
        {"log last probe shouts", "probe shouts: again"},
        {"call Probe Shout \"two\nlines\"", "ok"},
        {"log last two", "probe shouts: two\\nlines"},
    });
}

// A behaviour whose object is hidden is still reached: the active one first, else the type's
// registered instance, else the first inactive one. TYPE#K counts active ones only.
TEST_F(ConsoleCommands, TypeReachesAnInactiveBehaviour) {
    Runtime& rt = session->runtime();
    // With Brain hidden, Spare is the only active Probe and takes number 0, so number 1 no longer
    // exists.
    rt.findPath("Brain")->setActive(false);
    run({
        {"get Probe score", "int 7"},  // Spare, the active one
        {"get Probe#1 score", "error: no active Probe#1"},
    });
    rt.findPath("Spare")->setActive(false);
    // Brain was created first and is the registered instance, as well as the first inactive one.
    // Registering Spare instead makes the two rules give different answers, 7 against 5.
    Probe::instance = rt.findPath("Spare")->get<Probe>()->ref<Probe>();
    run({
        {"get Probe score", "int 7"},  // the registered instance
        {"set Probe score 8", "ok"},
        {"call Probe AddScore 2", "ok"},
        {"get Probe score", "int 10"},
        {"active @Probe", "false"},
        {"get Probe#0 score", "int 10"},
    });
    // With no instance registered the lookup falls through to Brain. Its score is still 5, since
    // the edits that led from 7 to 8 to 10 all went to Spare.
    Probe::instance.reset();
    run({
        {"get Probe score", "int 5"},  // Brain, the first inactive one
        {"pos @Probe", "0 0 0"},
    });
    // No frame runs between the destruction and the lookup, so a destroyed behaviour must stop
    // counting at once.
    rt.findPath("Brain")->destroy();
    rt.findPath("Spare")->destroy();
    run({{"get Probe score", "error: no Probe in the scene"}});
    const std::string help = session->execute("help get");
    EXPECT_TRUE(help.starts_with("get TYPE[#K] FIELD [INDEX]: ")) << help;
    EXPECT_NE(help.find("registered instance"), std::string::npos) << help;
    EXPECT_NE(help.find("first inactive"), std::string::npos) << help;
}

// An empty expected text stands for no output. A comment may also follow a command on the same
// line. expect runs the command after its quoted text and prints ok in place of the answer when
// the two are equal.
TEST_F(ConsoleCommands, BlankAndCommentLinesPrintNothing) {
    run({
        {"", ""},
        {"   ", ""},
        {"# a comment", ""},
        {"frames 1   # with a comment", "ok"},
        {"expect \"int 5\" get Probe score", "ok"},
        {"help scene", "scene | scene load NAME|INDEX"},
    });
    EXPECT_TRUE(session->execute("help").starts_with("commands: active ads advance analytics app call "));
}

}  // namespace
}  // namespace th::test
