// Where the game's data files are: the one answer for the game, the console and the window.
#pragma once

#include <string>

namespace th::content {

// $TRAILHAUL_ASSETS_DIR when set; else the installed data folder beside the program
// (bin/../share/trailhaul/assets, or from libexec/trailhaul, wherever the package put the
// prefix); else the source tree this build came from, so a developer's build runs from any
// working directory.
std::string gameAssetsDir();

}  // namespace th::content
