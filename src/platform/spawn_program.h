// Running a helper program directly (no shell, so no argument is ever parsed as a command).
#pragma once

#include <string>
#include <vector>

namespace th {

// Runs argv[0] (searched on PATH when it has no '/') with the other words as its arguments,
// standard input, output and error on /dev/null, and waits for it. Returns its exit status, or
// -1 when it could not be started or did not exit normally.
int runProgramAndWait(const std::vector<std::string>& argv);

}  // namespace th
