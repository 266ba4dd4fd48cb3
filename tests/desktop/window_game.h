// Runs the game binary in its window on the test display, from a console script, and reads
// back the pictures the script's `screenshot` lines wrote.
#pragma once

#include <string>
#include <vector>

#include "desktop/picture.h"
#include "support/program_run.h"

namespace th::test {

struct WindowRun {
    ProgramRun run;
    std::vector<Picture> shots;  // shot0.png, shot1.png, ... in the order the script names them
};

// The script's lines may use {shot} for the next picture's path ({shot} counts up).
// environment: "NAME=VALUE" overrides for the game's process.
WindowRun runWindowScript(const TempDir& dir, const std::string& store, const std::vector<std::string>& lines,
                          const std::vector<std::string>& environment = {});

}  // namespace th::test
