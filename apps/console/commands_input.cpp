// Input commands: axes, keys, device acceleration and the pointer, written as the platform would.
#include "console/command_table.h"
#include "console/console_session.h"
#include "engine/runtime.h"

namespace th::console {

namespace {

// Shared by the replies and the table entry, so help and error text stay the same.
constexpr const char* kUsage =
    "input axis NAME VALUE | input key down|up KEY | input accel X Y Z | input pointer down|up|move X Y";

// Each branch tests its word count before it reads the arguments, and every number is parsed
// before the input state is touched, so a refused command leaves that state unchanged.
Reply input(ConsoleSession& s, Args args) {
    Input& in = s.runtime().input();
    if (args.empty()) return usage(kUsage);
    const std::string& what = args[0];
    if (what == "axis" && args.size() == 3) {
        float value = 0;
        if (!parseFloat(args[2], value)) return fail("expected a number, got '" + args[2] + "'");
        in.setAxis(args[1], value);  // clamped to -1..1
        return ok();
    }
    // The direction is part of the condition, so `input key press A` falls through to the usage,
    // while a bad number in another form gets a message of its own.
    if (what == "key" && args.size() == 3 && (args[1] == "down" || args[1] == "up")) {
        if (args[1] == "down")
            in.pressKey(args[2]);
        else
            in.releaseKey(args[2]);
        return ok();
    }
    // Reading stops at the first bad number, but nothing is applied from the partly filled vector:
    // setAcceleration runs only when all three have parsed.
    if (what == "accel" && args.size() == 4) {
        Vec3 a;
        if (!parseFloat(args[1], a.x) || !parseFloat(args[2], a.y) || !parseFloat(args[3], a.z))
            return fail("expected three numbers");
        in.setAcceleration(a);
        return ok();
    }
    // The position is required for up as well as for down and move.
    if (what == "pointer" && args.size() == 4 &&
        (args[1] == "down" || args[1] == "up" || args[1] == "move")) {
        float x = 0, y = 0;
        if (!parseFloat(args[2], x) || !parseFloat(args[3], y)) return fail("expected two numbers");
        if (args[1] == "down")
            in.pointerDown(x, y);
        else if (args[1] == "up")
            in.pointerUp(x, y);
        else
            in.pointerMove(x, y);
        return ok();
    }
    return usage(kUsage);
}

}  // namespace

void addInputCommands(CommandTable& table) { table.add("input", kUsage, input); }

}  // namespace th::console
