// A repository console script run with --strict by the real console program.
#include "support/console_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/game_fixture.h"
#include "support/program_run.h"

namespace th::test {

namespace {

// Lines of a script that print an answer: neither blank nor a comment.
std::size_t commandLines(const std::string& path) {
    std::ifstream in(path);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] != '#') ++count;
    }
    return count;
}

}  // namespace

void expectStrictScriptPasses(const std::string& consoleProgram, const std::string& script) {
    TempDir dir;
    const ProgramRun run = runProgram(consoleProgram, dir, {"--strict", "--store", dir.file("store.sqlite"), script});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
    std::istringstream lines(run.output);
    std::size_t answers = 0;
    for (std::string line; std::getline(lines, line);) ++answers;
    EXPECT_EQ(answers, commandLines(script)) << run.output;
}

}  // namespace th::test
