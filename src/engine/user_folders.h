// The user's folders by the XDG base-directory convention: the one place that reads HOME and the
// XDG_*_HOME variables, for the store, the settings, the reminders and the installed-game check.
#pragma once

#include <string>

namespace th {

// The variable's value, or "" when it is unset.
std::string environmentValue(const char* name);

// $HOME, else the password database's home folder, else ".".
std::string homeFolder();

// $XDG_CONFIG_HOME, else ~/.config; a relative value is invalid by the convention and ignored.
std::string userConfigFolder();

// $XDG_DATA_HOME, else ~/.local/share; a relative value is ignored likewise.
std::string userDataFolder();

// $XDG_CACHE_HOME, else ~/.cache; a relative value is ignored likewise.
std::string userCacheFolder();

}  // namespace th
