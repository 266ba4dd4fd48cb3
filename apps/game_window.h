// The game in a window: the desktop shell around a console session, so a `--script` file runs
// in the console's command language before the player takes over.
#pragma once

#include <optional>

namespace th::game {

// True when the arguments ask for the window: a display is available (or a screenshot is
// asked for) and neither --headless nor a headless-only flag (--from-menu, --time-limit) is given
// (apps/window_choice.cpp, which needs none of the desktop libraries).
bool wantsWindow(int argc, char** argv);
// In trailhaul-window (apps/game_window.cpp): runs the window game and gives its exit status.
// In trailhaul (apps/window_launcher.cpp): replaces the process with trailhaul-window, so it
// returns only when that program cannot be started.
// The window game's exit status: 0, 1 when a screenshot could not be written,
// 2 for bad usage or an unreadable script, 3 when the store could not save everything. Nothing
// when the window cannot open (the reason is on standard error): the caller plays headless.
std::optional<int> runWindowGame(int argc, char** argv);

}  // namespace th::game
