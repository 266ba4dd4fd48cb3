// Where the preferences store file lives on this machine.
#pragma once

#include <string>

namespace th {

// The flag value if given, else $TRAILHAUL_STORE, else $XDG_DATA_HOME/trailhaul/prefs.sqlite,
// else ~/.local/share/trailhaul/prefs.sqlite.
std::string resolveStorePath(const std::string& flagValue);

}  // namespace th
