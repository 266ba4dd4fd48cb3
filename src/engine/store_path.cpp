// Resolution of the preferences store path from the flag, the environment and the home folder.
#include "engine/store_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace th {

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFolder() {
    std::string home = env("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

}  // namespace

std::string resolveStorePath(const std::string& flagValue) {
    if (!flagValue.empty()) return flagValue;
    if (std::string store = env("TRAILHAUL_STORE"); !store.empty()) return store;
    // The base-directory convention says a relative XDG_DATA_HOME is invalid and must be ignored.
    if (std::string data = env("XDG_DATA_HOME"); !data.empty() && data.front() == '/')
        return data + "/trailhaul/prefs.sqlite";
    return homeFolder() + "/.local/share/trailhaul/prefs.sqlite";
}

}  // namespace th
