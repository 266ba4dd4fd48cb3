// Device command: device id prints the device's unique identifier as the game reports it.
#include "console/command_table.h"
#include "console/console_session.h"
#include "engine/runtime.h"
#include "platform/device_id.h"

namespace th::console {

namespace {

Reply device(ConsoleSession& s, Args args) {
    if (args.size() != 1 || args[0] != "id") return usage("device id");
    return answer(deviceUniqueIdentifier(s.runtime().prefs()));
}

}  // namespace

void addDeviceCommands(CommandTable& table) { table.add("device", "device id", device); }

}  // namespace th::console
