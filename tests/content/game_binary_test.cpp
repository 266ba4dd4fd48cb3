// The trailhaul program headless on a store file: one result line on standard output, and the
// store it leaves behind read back by the next run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "support/game_fixture.h"

namespace th::test {
namespace {

struct GameRun {
    int status = -1;
    std::string out;
};

// Runs the program with args; standard error (the log) is dropped.
GameRun runGame(const TempDir& dir, std::vector<std::string> args) {
    const std::string outPath = dir.file("stdout.txt");
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, 0);
        ::dup2(out, 1);
        ::dup2(devNull, 2);
        std::vector<char*> argv{const_cast<char*>(TRAILHAUL_RUN_BIN)};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    GameRun run;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    std::ifstream in(outPath);
    std::ostringstream text;
    text << in.rdbuf();
    run.out = text.str();
    return run;
}

TEST(GameBinaryTest, PlaysLevelOneOnAFreshStoreAndPrintsTheResultLine) {
    TempDir dir;
    const std::string store = dir.file("player.sqlite");
    const std::regex line(R"(result: finished level=1 truck=0 time=(\d\d:\d\d) best=(\d\d:\d\d) coins=(\d+) unlocked=2\n)");
    std::smatch first, second;

    const GameRun run = runGame(dir, {"--headless", "--store", store});
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(std::regex_match(run.out, first, line)) << run.out;
    EXPECT_EQ(first[1], first[2]);
    EXPECT_GT(std::stoi(first[3]), 100);

    // The same store again (no flag: headless is the default): level 1 replayed, paid again.
    const GameRun again = runGame(dir, {"--store", store});
    ASSERT_TRUE(std::regex_match(again.out, second, line)) << again.out;
    EXPECT_EQ(second[2], first[2]);
    EXPECT_EQ(std::stoi(second[3]), 2 * std::stoi(first[3]));
}

TEST(GameBinaryTest, ABadFlagIsAUsageError) {
    TempDir dir;
    const GameRun run = runGame(dir, {"--store", dir.file("s.sqlite"), "--fly"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace th::test
