// Scene and time commands: scene, frames, advance, timescale, restart, quit.
#include "console/command_table.h"
#include "console/console_session.h"
#include "engine/describe.h"
#include "engine/runtime.h"

namespace th::console {

namespace {

// Longer runs are refused: the seconds would overflow the clock's nanoseconds long before
// a script could wait for them anyway.
constexpr double kMaxAdvanceSeconds = 86400.0;

Reply scene(ConsoleSession& s, Args args) {
    Runtime& rt = s.runtime();
    if (args.empty()) return answer(rt.sceneName().empty() ? std::string("none") : rt.sceneName());
    if (args[0] != "load" || args.size() != 2) return usage("scene | scene load NAME|INDEX");
    int index = 0;
    const bool byIndex = parseInt(args[1], index);
    const bool requested = byIndex ? rt.loadScene(index) : rt.loadScene(args[1]);
    if (!requested)
        return fail(byIndex ? "no scene with build index " + args[1]
                            : "no scene named " + args[1] + " in the build list");
    // The load happens as at the end of a frame: old scene gone, new one built and live.
    rt.finishFrameNow();
    return ok();
}

Reply frames(ConsoleSession& s, Args args) {
    int count = 0;
    if (args.size() != 1 || !parseInt(args[0], count)) return usage("frames N");
    if (count < 0) return fail("frame count must not be negative");
    s.runtime().runFrames(count);
    return ok();
}

Reply advance(ConsoleSession& s, Args args) {
    float seconds = 0;
    if (args.size() != 1 || !parseFloat(args[0], seconds)) return usage("advance SECONDS");
    if (seconds < 0 || seconds > kMaxAdvanceSeconds)
        return fail("seconds must be between 0 and " + formatFloat(float(kMaxAdvanceSeconds)));
    s.runtime().runSeconds(seconds);
    return ok();
}

Reply timescale(ConsoleSession& s, Args args) {
    GameClock& clock = s.runtime().clock();
    if (args.empty()) return answer(formatFloat(clock.timeScale()));
    float scale = 0;
    if (args.size() != 1 || !parseFloat(args[0], scale)) return usage("timescale [VALUE]");
    if (!clock.setTimeScale(scale)) return fail("time scale must be a number of at least 0");
    return ok();
}

Reply restart(ConsoleSession& s, Args args) {
    if (!args.empty()) return usage("restart");
    s.restart();
    return ok();
}

Reply quit(ConsoleSession& s, Args args) {
    if (!args.empty()) return usage("quit");
    // The store is committed before the answer, so whoever reads `ok` may open the file.
    const std::string path = s.storePath();
    if (const std::size_t unsaved = s.quit())
        return fail(std::to_string(unsaved) + " changed keys could not be saved to " + path);
    return ok();
}

}  // namespace

void addSceneCommands(CommandTable& table) {
    table.add("scene", "scene | scene load NAME|INDEX", scene);
    table.add("frames", "frames N", frames);
    table.add("advance", "advance SECONDS", advance);
    table.add("timescale", "timescale [VALUE]", timescale);
    table.add("restart", "restart", restart);
    table.add("quit", "quit", quit);
}

}  // namespace th::console
