// Running a helper program directly (no shell, so no argument is ever parsed as a command).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace th {

// What runProgramAndWait answers when the program ran past its time-out (or was given up) and
// was killed.
inline constexpr int kProgramKilled = -2;

// Runs argv[0] (searched on PATH when it has no '/') with the other words as its arguments,
// standard input, output and error on /dev/null, and waits for it at most `timeout`; `giveUp`,
// when given, is asked while waiting and ends the wait early when it answers true. A program still
// running then is killed with its process group (whatever it started) and reaped. Returns its exit
// status, -1 when it could not be started or did not exit normally, kProgramKilled when killed.
int runProgramAndWait(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                      const std::function<bool()>& giveUp = {});

}  // namespace th
