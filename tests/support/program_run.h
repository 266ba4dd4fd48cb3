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

// Limits the child runs under, as an operator's shell (ulimit) would set them.
struct ChildLimits {
    long openFiles = -1;  // RLIMIT_NOFILE; -1 leaves it
    long fileSize = -1;   // RLIMIT_FSIZE in bytes (SIGXFSZ ignored, so writes fail with EFBIG); -1 leaves it
    std::vector<std::string> environment;  // NAME=VALUE entries added for the child
};

struct ProgramRunWithErrors : ProgramRun {
    std::string errors;  // standard error
};

// As runProgram, with the limits applied in the child, no descriptors inherited beyond the three
// standard ones, and standard error kept. The output files live in outDir, which the limits do
// not touch (they are written through descriptors opened before the limits).
ProgramRunWithErrors runProgramLimited(const std::string& program, const TempDir& outDir,
                                       std::vector<std::string> args, const ChildLimits& limits);

}  // namespace th::test
