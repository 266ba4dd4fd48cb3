// The whole game loop through the real programs: the repository's console script plays it on a
// fresh store with --strict (any failed check ends the run with status 1), and the game plays
// it headless with --from-menu.
#include <sstream>

#include "support/console_script.h"
#include "support/game_fixture.h"
#include "support/program_run.h"

namespace th::test {
namespace {

TEST(MenuLoopTest, ScriptPlaysTheWholeLoopOnAFreshStore) {
    expectStrictScriptPasses(TRAILHAUL_CONSOLE_BIN, TRAILHAUL_SOURCE_DIR "/tests/content/scripts/menu_loop.txt");
}

TEST(MenuLoopTest, GameFromTheMenuPlaysTheNextLevelEachStart) {
    TempDir dir;
    const std::string store = dir.file("game.sqlite");
    struct Case {
        int level;
        const char* unlockedAfter;
    };
    for (const Case& c : {Case{1, "unlocked=2"}, Case{2, "unlocked=3"}}) {
        const ProgramRun run = runProgram(TRAILHAUL_RUN_BIN, dir, {"--from-menu", "--store", store});
        EXPECT_EQ(run.status, 0) << run.output;
        std::istringstream lines(run.output);
        std::string menu, result, map;
        std::getline(lines, menu);
        std::getline(lines, result);
        std::getline(lines, map);
        const std::string level = "level=" + std::to_string(c.level) + " ";
        EXPECT_TRUE(menu.starts_with("menu: " + level)) << run.output;
        EXPECT_TRUE(result.starts_with("result: finished " + level)) << run.output;
        EXPECT_TRUE(map.starts_with("map: ")) << run.output;
        EXPECT_NE(map.find(c.unlockedAfter), std::string::npos) << run.output;
        EXPECT_NE(map.find("next=open"), std::string::npos) << run.output;
        // The map shows the balance and the best time the run stored.
        const auto coins = result.substr(result.find(" coins="));
        EXPECT_NE(map.find(coins.substr(0, coins.find(' ', 1))), std::string::npos) << run.output;
        const auto best = result.substr(result.find("best=") + 5, 5);
        EXPECT_NE(map.find("best=" + best), std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace th::test
