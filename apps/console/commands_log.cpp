// Log commands: count and find the log lines written since the session started.
#include "console/command_table.h"
#include "console/console_session.h"
#include "console/line_parser.h"

namespace th::console {

namespace {

Reply log(ConsoleSession& s, Args args) {
    if (args.size() < 2 || (args[0] != "count" && args[0] != "last")) return usage("log count|last TEXT");
    const std::string needle = joinWords(args, 1);
    if (args[0] == "count") return answer(std::to_string(s.log().count(needle)));
    std::string line = s.log().last(needle);
    return answer(line.empty() ? std::string("none") : line);
}

}  // namespace

void addLogCommands(CommandTable& table) { table.add("log", "log count|last TEXT", log); }

}  // namespace th::console
