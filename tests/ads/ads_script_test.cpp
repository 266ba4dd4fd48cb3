// Ads through the real console program: the repository's script plays the menu video, the
// resume offer's video and the level-complete interstitial with --strict, so any failed check
// ends the run with status 1.
#include <fstream>
#include <sstream>

#include "support/game_fixture.h"
#include "support/program_run.h"

namespace th::test {
namespace {

std::size_t commandLines(const std::string& path) {
    std::ifstream in(path);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] != '#') ++count;
    }
    return count;
}

TEST(AdsScriptTest, PlaysVideosAndTheLevelCompleteInterstitialOnAFreshStore) {
    const std::string script = TRAILHAUL_SOURCE_DIR "/tests/ads/scripts/ads_loop.txt";
    TempDir dir;
    const ProgramRun run =
        runProgram(TRAILHAUL_CONSOLE_BIN, dir, {"--strict", "--store", dir.file("ads.sqlite"), script});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
    std::istringstream lines(run.output);
    std::size_t answers = 0;
    for (std::string line; std::getline(lines, line);) ++answers;
    EXPECT_EQ(answers, commandLines(script)) << run.output;
}

}  // namespace
}  // namespace th::test
