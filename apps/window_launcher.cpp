// The window game as the headless program starts it: trailhaul links nothing of the desktop
// (SDL, GL, OpenAL and their hundred-odd libraries cost a headless start about 15 ms in the
// dynamic loader alone), so when a window is wanted it becomes the window program,
// trailhaul-window, with the same arguments and environment. That program holds the window
// and also plays headless itself when the window cannot open.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "game_window.h"

namespace th::game {
namespace {

constexpr const char* kWindowProgram = "trailhaul-window";

// Beside this program (the build tree, an installed bin folder), else in the install tree's
// libexec/trailhaul folder. Never a source path: the programs move together when installed.
std::vector<std::filesystem::path> windowProgramPlaces() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const std::filesystem::path dir = self.parent_path();
    return {dir / kWindowProgram, dir.parent_path() / "libexec" / "trailhaul" / kWindowProgram};
}

}  // namespace

std::optional<int> runWindowGame(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    args.push_back(nullptr);
    int lastError = ENOENT;
    for (const auto& place : windowProgramPlaces()) {
        const std::string path = place.string();
        args[0] = const_cast<char*>(path.c_str());
        ::execv(path.c_str(), args.data());  // returns only when it failed
        lastError = errno;
    }
    std::cerr << "trailhaul: no window (cannot start " << kWindowProgram << ": " << std::strerror(lastError)
              << "); playing headless\n";
    return std::nullopt;
}

}  // namespace th::game
