// The trailhaul program headless on a store file: one result line on standard output, and the
// store it leaves behind read back by the next run.
#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "content/level/level_layout.h"
#include "content/menu/menu_data.h"
#include "kit/assets.h"
#include "support/game_fixture.h"
#include "support/program_run.h"

namespace th::test {
namespace {

// Runs the game program; standard error (the log) is dropped.
ProgramRun runGame(const TempDir& dir, std::vector<std::string> args) {
    return runProgram(TRAILHAUL_RUN_BIN, dir, std::move(args));
}

// What level 1 pays when every pick-up is collected, from the level data.
int levelOnePay() {
    const content::LevelPlan& plan = content::levelLayout()->levels.at(0);
    int pay = plan.award;
    for (const content::CoinPlan& coin : plan.coins) pay += coin.score;
    return pay;
}

TEST(GameBinaryTest, PlaysLevelOneOnAFreshStoreAndPrintsTheResultLine) {
    TempDir dir;
    const std::string store = dir.file("player.sqlite");
    const std::regex line(R"(result: finished level=1 truck=0 time=(\d\d:\d\d) best=(\d\d:\d\d) coins=(\d+) unlocked=2\n)");
    std::smatch first, second;
    kit::setAssetsDir(TRAILHAUL_SOURCE_DIR "/assets");
    const int startingCoins = content::menuData().startingScore;
    ASSERT_EQ(startingCoins, 1500);

    // Through the first scene and the menu: a fresh store gets the first-run balance before
    // its first level (the run once started from 0 coins, and a later menu reset the balance).
    const ProgramRun run = runGame(dir, {"--headless", "--store", store});
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(std::regex_match(run.output, first, line)) << run.output;
    EXPECT_EQ(first[1], first[2]);
    EXPECT_EQ(std::stoi(first[3]), startingCoins + levelOnePay());

    // The same store again (no flag: headless is the default): level 1 replayed, paid again,
    // the first-run balance not given twice.
    const ProgramRun again = runGame(dir, {"--store", store});
    ASSERT_TRUE(std::regex_match(again.output, second, line)) << again.output;
    EXPECT_EQ(second[2], first[2]);
    EXPECT_EQ(std::stoi(second[3]), std::stoi(first[3]) + levelOnePay());
}

TEST(GameBinaryTest, ABadFlagIsAUsageError) {
    TempDir dir;
    const ProgramRun run = runGame(dir, {"--store", dir.file("s.sqlite"), "--fly"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
}

}  // namespace
}  // namespace th::test
