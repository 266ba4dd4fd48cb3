// Starting the way the game starts: build index 0, then the menu scene, whose first-run step
// gives a new store its defaults (coins, view distance, sound) before anything is played.
#pragma once

#include <string>

namespace th {
class Runtime;
}

namespace th::content {

// From any scene to the menu, past the menu's first frame. On the first scene the runtime runs
// frames (up to a few seconds of real time, closing a promotion panel) for the remote data to
// open the menu; from any other scene (or a first scene that waits for more) the menu is loaded. False, and why in error, when the menu did not open.
bool reachMenu(Runtime& runtime, std::string* error = nullptr);

// Loads and builds build index 0, then reaches the menu as above.
bool startAtMenu(Runtime& runtime, std::string* error = nullptr);

}  // namespace th::content
