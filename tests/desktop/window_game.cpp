// The game binary in its window, driven by a script whose screenshots are read back.
#include "desktop/window_game.h"

#include <fstream>

#include "desktop/x_server.h"

namespace th::test {

// Writes the lines to a script file in dir, runs the game on it at 1280x720, then loads one
// picture for each path handed out, whatever the exit status.
WindowRun runWindowScript(const TempDir& dir, const std::string& store, const std::vector<std::string>& lines,
                          const std::vector<std::string>& environment) {
    testDisplay();
    const std::string scriptPath = dir.file("script.txt");
    std::ofstream script(scriptPath);
    int shots = 0;
    for (std::string line : lines) {
        const auto at = line.find("{shot}");
        // Only the first {shot} in a line is replaced; two such lines get shot0.png and shot1.png.
        if (at != std::string::npos) line.replace(at, 6, dir.file("shot" + std::to_string(shots++) + ".png"));
        script << line << "\n";
    }
    script << "quit\n";
    // Flushes the buffered lines, so the game's process finds the whole script, quit included.
    script.close();
    WindowRun result;
    result.run = runProgram(TRAILHAUL_RUN_BIN, dir, {"--store", store, "--size", "1280x720", "--script", scriptPath},
                            environment);
    for (int i = 0; i < shots; ++i) result.shots.push_back(Picture::load(dir.file("shot" + std::to_string(i) + ".png")));
    return result;
}

}  // namespace th::test
