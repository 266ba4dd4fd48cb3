// Ghost commands: ghost info LEVEL TRUCK (the stored best run of a level and truck) and
// ghost clear LEVEL TRUCK.
#include <cmath>
#include <cstdio>

#include "console/command_table.h"
#include "console/console_session.h"
#include "engine/outside_input.h"
#include "engine/runtime.h"
#include "level/ghost_file.h"
#include "level/ghost_store.h"

namespace th::console {

namespace {

const char* kUsage = "ghost info|clear LEVEL TRUCK";

// "MM:SS.hh" of a run time.
std::string runTimeText(std::uint32_t millis) {
    // Each part is a whole-number division, so hundredths are cut, not rounded: 83456 ms gives 1
    // minute, 23 seconds and 456 / 10 = 45, printed as 01:23.45. Minutes do not wrap into hours:
    // 6000000 ms prints 100:00.00.
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u.%02u", millis / 60000, (millis / 1000) % 60, (millis % 1000) / 10);
    return text;
}

Reply ghost(ConsoleSession& s, Args args) {
    // The word count is tested first in the condition below, which keeps the reads of args[0] to
    // args[2] in range. Levels count from 1, trucks from 0.
    int level = 0, truck = 0;
    if (args.size() != 3 || (args[0] != "info" && args[0] != "clear") || !parseInt(args[1], level) ||
        !parseInt(args[2], truck) || level < 1 || truck < 0)
        return usage(kUsage);
    GhostStore* store = s.runtime().services().find<GhostStore>();
    if (!store) return fail("this scene set keeps no ghosts");
    if (args[0] == "clear") {
        // The answer is ok without a look at whether a run was stored.
        store->clear(level, truck);
        return ok();
    }
    std::string why;
    // readNow leaves its reason in `why` when it returns no run. Only the exact word `missing`
    // counts as an ordinary `none`; any other reason is a failure, so a changed wording there
    // would change the reply here.
    const std::optional<GhostRun> run = store->readNow(level, truck, &why);
    if (!run) {
        if (why == "missing") return answer("none");
        return fail("the ghost of level " + args[1] + " truck " + args[2] + " is refused: " + outside::escapeForLog(why));
    }
    // The size comes from encoding the run again, not from asking for the size of the stored file.
    return answer("time=" + runTimeText(run->runMillis) + " frames=" + std::to_string(run->frames.size()) +
                  " bytes=" + std::to_string(encodeGhost(*run).size()));
}

}  // namespace

void addGhostCommands(CommandTable& table) {
    table.add("ghost", kUsage, ghost,
              "info prints the stored best run's time, frames and file size, or none; clear deletes it. "
              "The ghost that drives in a level is the object Ghost (pos Ghost, get GhostPlayback loaded), "
              "the HUD's gap to it GhostGap (get GhostGap gapSeconds); prefs set-int GhostOff 3 switches it off");
}

}  // namespace th::console
