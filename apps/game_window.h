// The game in a window: the desktop shell around a console session, so a `--script` file runs
// in the console's command language before the player takes over.
#pragma once

namespace th::game {

// True when the arguments ask for the window: a display is available (or a screenshot is
// asked for) and neither --headless nor a headless-only flag (--from-menu, --time-limit) is given.
bool wantsWindow(int argc, char** argv);
// Runs the window game; the exit status (2 for bad usage; 3 when the window cannot open).
int runWindowGame(int argc, char** argv);
inline constexpr int kWindowUnavailable = 3;

}  // namespace th::game
