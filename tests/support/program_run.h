// Runs one of the project's programs as a child process and collects its standard output.
#pragma once

#include <string>
#include <vector>

#include "support/game_fixture.h"

namespace th::test {

struct ProgramRun {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string output;
};

// Standard input is empty and standard error (the log) is dropped; the output goes through a
// file in dir, so a large output cannot block the child.
ProgramRun runProgram(const std::string& program, const TempDir& dir, std::vector<std::string> args);

}  // namespace th::test
