// The user's folders by the XDG base-directory convention.
#include "engine/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace th {

namespace {

// Unset, empty and relative values all take the fallback. underHome needs its own leading slash,
// since it is appended as is: with HOME=/home/u, "/.config" gives /home/u/.config.
std::string absoluteOr(const char* variable, const char* underHome) {
    const std::string value = environmentValue(variable);
    if (!value.empty() && value.front() == '/') return value;
    return homeFolder() + underHome;
}

}  // namespace

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    // A null pointer must not reach std::string's constructor, so unset becomes an empty string.
    return value ? std::string(value) : std::string();
}

std::string homeFolder() {
    std::string home = environmentValue("HOME");
    if (!home.empty()) return home;
    // getpwuid gives null when it finds no entry.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

std::string userConfigFolder() { return absoluteOr("XDG_CONFIG_HOME", "/.config"); }

std::string userDataFolder() { return absoluteOr("XDG_DATA_HOME", "/.local/share"); }

std::string userCacheFolder() { return absoluteOr("XDG_CACHE_HOME", "/.cache"); }

}  // namespace th
