// What each program asks the dynamic loader for (its dynamic section's NEEDED entries, read with
// readelf): the console, the headless game and the operator tools need none of the desktop's
// window, GL and audio libraries; only the window program does. None of the game's programs needs
// the online services' libraries: the online module does, and they open it when a service needs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace th::test {
namespace {

std::vector<std::string> neededLibraries(const std::filesystem::path& program) {
    TempDir dir;
    const ProgramRun run = runProgram("/usr/bin/readelf", dir, {"--dynamic", program.string()});
    EXPECT_EQ(run.status, 0) << "readelf " << program;
    std::vector<std::string> needed;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("(NEEDED)") == std::string::npos) continue;
        const auto open = line.find('['), close = line.rfind(']');
        if (open != std::string::npos && close > open) needed.push_back(line.substr(open + 1, close - open - 1));
    }
    return needed;
}

bool isDesktopLibrary(const std::string& name) {
    for (const char* prefix : {"libSDL", "libGL", "libEGL", "libOpenGL", "libepoxy", "libopenal", "libimgui", "libX"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

// libcurl, libmosquitto, libnotify (with GLib) and libsystemd, with the TLS and other libraries
// they bring.
bool isOnlineLibrary(const std::string& name) {
    for (const char* prefix : {"libcurl", "libmosquitto", "libnotify", "libsystemd", "libglib", "libgio", "libgobject",
                               "libssl", "libcrypto", "libgnutls"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

bool needs(const std::vector<std::string>& needed, const char* prefix) {
    for (const auto& library : needed)
        if (library.rfind(prefix, 0) == 0) return true;
    return false;
}

std::filesystem::path builtProgram(const char* name) {
    return std::filesystem::path(TRAILHAUL_CONSOLE_BIN).parent_path() / name;
}

TEST(ProgramLibrariesTest, HeadlessProgramsLinkNothingOfTheDesktop) {
    for (const char* program : {"trailhaul-console", "trailhaul", "trailhaul-lint", "trailhaul-devserver"}) {
        const auto needed = neededLibraries(builtProgram(program));
        EXPECT_FALSE(needed.empty()) << program << ": no dynamic section read";
        for (const auto& library : needed) EXPECT_FALSE(isDesktopLibrary(library)) << program << " needs " << library;
    }
}

TEST(ProgramLibrariesTest, TheGamesProgramsLinkNoneOfTheOnlineLibraries) {
    for (const char* program : {"trailhaul-console", "trailhaul", "trailhaul-window", "trailhaul-lint"}) {
        const auto needed = neededLibraries(builtProgram(program));
        EXPECT_FALSE(needed.empty()) << program << ": no dynamic section read";
        for (const auto& library : needed) EXPECT_FALSE(isOnlineLibrary(library)) << program << " needs " << library;
    }
    const auto module = neededLibraries(builtProgram("trailhaul-online.so"));
    for (const char* prefix : {"libcurl", "libmosquitto", "libnotify"})
        EXPECT_TRUE(needs(module, prefix)) << "trailhaul-online.so does not need " << prefix;
    for (const auto& library : module) EXPECT_FALSE(isDesktopLibrary(library)) << "the module needs " << library;
}

TEST(ProgramLibrariesTest, TheWindowProgramHasTheWindowSoundAndGl) {
    const auto needed = neededLibraries(builtProgram("trailhaul-window"));
    for (const char* prefix : {"libSDL2", "libopenal", "libGL", "libepoxy"}) {
        bool found = false;
        for (const auto& library : needed) found = found || library.rfind(prefix, 0) == 0;
        EXPECT_TRUE(found) << "trailhaul-window does not need " << prefix;
    }
}

// SQLite and stb are built into the programs from their static archives: a shared library costs
// every start its mapping and symbol binding.
TEST(ProgramLibrariesTest, TheHeadlessProgramsLoadNoSharedSqliteOrStb) {
    for (const char* program : {"trailhaul-console", "trailhaul"}) {
        const auto needed = neededLibraries(builtProgram(program));
        EXPECT_FALSE(needed.empty()) << program << ": no dynamic section read";
        for (const char* prefix : {"libsqlite3", "libstb"})
            EXPECT_FALSE(needs(needed, prefix)) << program << " needs " << prefix;
    }
}

}  // namespace
}  // namespace th::test
