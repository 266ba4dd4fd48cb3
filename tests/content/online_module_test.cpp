// The online module as a configured game meets it: opened only when a service needs it, and when
// it is missing or broken one error line says so and the level is played offline.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/game_fixture.h"
#include "support/program_run.h"

namespace th::test {
namespace {

std::size_t occurrences(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

TEST(OnlineModule, AMissingOrBrokenModuleIsOneErrorLineAndTheLevelIsPlayedOffline) {
    namespace fs = std::filesystem;
    const fs::path built = TRAILHAUL_RUN_BIN;
    ASSERT_TRUE(fs::is_regular_file(built.parent_path() / "trailhaul-online.so"));
    struct Case {
        const char* name;
        const char* moduleText;  // what lies beside the copied program; null: nothing
        const char* reason;      // in the error line
    };
    for (const Case& c : {Case{"missing", nullptr, "is neither beside the program nor in ../libexec/trailhaul"},
                          Case{"broken", "not a shared object\n", "cannot load "}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The program alone in a folder of its own (the data folder is found from the build).
        const fs::path program = fs::path(dir.file("bin")) / "trailhaul";
        fs::create_directories(program.parent_path());
        fs::copy_file(built, program);
        if (c.moduleText) std::ofstream(program.parent_path() / "trailhaul-online.so") << c.moduleText;
        // Configured for a backend, a game data document and a broker that the module would reach.
        std::ofstream(dir.file("settings.json"))
            << R"({"backendUrl": "http://127.0.0.1:9", "gameDataUrl": "http://127.0.0.1:9/game.json",)"
            << R"( "pushBroker": "127.0.0.1:9"})";
        ChildLimits limits;
        const ProgramRunWithErrors run = runProgramLimited(
            program.string(), dir, {"--headless", "--store", dir.file("store.sqlite"), "--settings", dir.file("settings.json")},
            limits);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output.rfind("result: finished level=1 ", 0), 0u) << run.output;
        EXPECT_EQ(occurrences(run.errors, "Online services are off ("), 1u) << run.errors;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
    }
}

TEST(OnlineModule, AnOfflineRunDoesNotOpenIt) {
    // The dynamic loader's own account of the files it opens (glibc's LD_DEBUG).
    TempDir dir;
    ChildLimits limits;
    limits.environment = {"LD_DEBUG=files"};
    const ProgramRunWithErrors offline =
        runProgramLimited(TRAILHAUL_RUN_BIN, dir, {"--headless", "--store", dir.file("store.sqlite")}, limits);
    EXPECT_EQ(offline.status, 0);
    EXPECT_EQ(offline.errors.find("trailhaul-online.so"), std::string::npos) << "an offline run opened the module";
    EXPECT_NE(offline.errors.find("file=libBulletDynamics"), std::string::npos) << "no loader trace read";
    // With an address configured it is opened.
    std::ofstream(dir.file("settings.json")) << R"({"backendUrl": "http://127.0.0.1:9"})";
    const ProgramRunWithErrors online = runProgramLimited(
        TRAILHAUL_RUN_BIN, dir, {"--headless", "--store", dir.file("store.sqlite"), "--settings", dir.file("settings.json")},
        limits);
    EXPECT_EQ(online.status, 0);
    EXPECT_NE(online.errors.find("trailhaul-online.so"), std::string::npos);
    EXPECT_EQ(online.errors.find("Online services are off"), std::string::npos);
}

}  // namespace
}  // namespace th::test
