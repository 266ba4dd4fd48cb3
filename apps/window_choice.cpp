// Whether the arguments ask for the window. Decided without the desktop libraries, so that the
// headless program can tell before it loads any of them.
#include <cstdlib>
#include <string>

#include "game_window.h"

namespace th::game {
namespace {

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

bool wantsWindow(int argc, char** argv) {
    bool screenshot = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless" || arg == "--from-menu" || arg == "--time-limit") return false;
        if (arg == "--screenshot") screenshot = true;
    }
    return screenshot || envSet("DISPLAY") || envSet("WAYLAND_DISPLAY");
}

}  // namespace th::game
