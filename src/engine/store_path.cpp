// Resolution of the preferences store path from the flag, the environment and the home folder.
#include "engine/store_path.h"

#include "engine/user_folders.h"

namespace th {

std::string resolveStorePath(const std::string& flagValue) {
    if (!flagValue.empty()) return flagValue;
    if (std::string store = environmentValue("TRAILHAUL_STORE"); !store.empty()) return store;
    return userDataFolder() + "/trailhaul/prefs.sqlite";
}

}  // namespace th
