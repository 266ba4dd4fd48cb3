// The game in a window: the desktop shell around a console session, so a `--script` file runs
// in the console's command language before the player takes over.
#pragma once

#include <optional>

namespace th::game {

// True when the arguments ask for the window: a display is available (or a screenshot is
// asked for) and neither --headless nor a headless-only flag (--from-menu, --time-limit) is given.
bool wantsWindow(int argc, char** argv);
// Runs the window game and gives its exit status: 0, 1 when a screenshot could not be written,
// 2 for bad usage or an unreadable script, 3 when the store could not save everything. Nothing
// when the window cannot open (the reason is on standard error): the caller plays headless.
std::optional<int> runWindowGame(int argc, char** argv);

}  // namespace th::game
