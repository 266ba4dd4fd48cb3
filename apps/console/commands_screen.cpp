// Screen commands: `screenshot PATH` writes what the window shows now as a PNG. Headless
// there is no window, and the command says so.
#include "console/command_table.h"
#include "console/console_session.h"
#include "console/line_parser.h"
#include "engine/runtime.h"
#include "platform/screen_capture.h"

namespace th::console {

namespace {

Reply screenshot(ConsoleSession& s, Args args) {
    if (args.size() != 1) return usage("screenshot PATH");
    ScreenCapture* capture = s.runtime().services().find<ScreenCapture>();
    if (!capture) return fail("no window to capture (headless)");
    std::string error;
    if (!capture->capture(args[0], &error)) return fail(error);
    return ok();
}

}  // namespace

void addScreenCommands(CommandTable& table) { table.add("screenshot", "screenshot PATH", screenshot); }

}  // namespace th::console
