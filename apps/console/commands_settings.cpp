// Operator settings command: settings prints the effective settings, secrets hidden.
#include "console/command_table.h"
#include "console/console_session.h"
#include "engine/runtime.h"
#include "platform/operator_settings.h"

namespace th::console {

namespace {

Reply settings(ConsoleSession& s, Args args) {
    if (!args.empty()) return usage("settings");
    return answer(operatorSettings(s.runtime()).toShownJson());
}

}  // namespace

void addSettingsCommands(CommandTable& table) { table.add("settings", "settings", settings); }

}  // namespace th::console
