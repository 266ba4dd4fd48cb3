// Real-time wait: wait SECONDS runs frames paced at 60 per wall-clock second, so answers from the
// network (remote data, backend, pictures) can arrive between them.
#include <chrono>
#include <thread>

#include "console/command_table.h"
#include "console/console_session.h"
#include "engine/runtime.h"

namespace th::console {

namespace {

Reply wait(ConsoleSession& s, Args args) {
    float seconds = 0;
    if (args.size() != 1 || !parseFloat(args[0], seconds) || seconds < 0 || seconds > 600)
        return usage("wait SECONDS (0 to 600, real time)");
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::microseconds(16667);
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(seconds));
    auto next = Clock::now();
    while (Clock::now() < until && !s.ended()) {
        s.runtime().frame();
        next += frame;
        std::this_thread::sleep_until(std::min(next, until));
    }
    return ok();
}

}  // namespace

void addWaitCommands(CommandTable& table) { table.add("wait", "wait SECONDS", wait); }

}  // namespace th::console
