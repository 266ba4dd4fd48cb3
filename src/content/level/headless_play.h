// One level played to its end without a window, the autopilot at the wheel: what the game does
// headless, what the tests and the benchmark run.
#pragma once

#include <string>

namespace th {
class Runtime;
}

namespace th::content {

struct HeadlessPlayOptions {
    // The run ends as stuck after this much scaled time without a result.
    double timeLimitSeconds = 900;
    // ... or when the truck moved less than stuckMetres over stuckSeconds of scaled time.
    double stuckSeconds = 20;
    double stuckMetres = 3;
    // Drive straight past the refuel pads.
    bool skipRefuels = false;
    // Start as the game does before the level: build index 0, then the menu, whose first-run
    // step gives a new store its defaults. Off for callers that are on the menu already.
    bool throughMenu = false;
};

struct PlayResult {
    bool finished = false;
    std::string reason;  // when failed: "fail-area", "fuel" or "stuck"
    int level = 0;
    int truck = 0;
    std::string time;  // when finished: the run's time and the stored best, "MM:SS"
    std::string best;
    int coins = 0;     // "Coins" as stored after the run
    int unlocked = 0;  // "Levelsunlocked" as stored after the run
    double simulatedSeconds = 0;  // scaled time from the scene load to the result
    long frames = 0;
    int lowestFuel = 100;  // the lowest fuel reading of the run
    int refuels = 0;       // times the tank was filled
};

// Plays the stored choice (after the first scene and the menu with throughMenu): level "LevelID" (1 when absent, written as the level map would, with
// "Levelsunlocked" 1 when absent too) with truck "TruckID", in the night scene when "NightMode"
// is on. Loads the level scene, hands the wheel to the autopilot and runs frames until the
// complete panel (finished), the fail panel (fail-area, also after a resume offer runs out),
// the out-of-fuel panel (fuel), or no progress within the limits (stuck).
PlayResult playStoredLevel(Runtime& runtime, const HeadlessPlayOptions& options = {});

// The one line a script reads:
//   result: finished level=L truck=T time=MM:SS best=MM:SS coins=N unlocked=U
//   result: failed level=L truck=T reason=fail-area|fuel|stuck coins=N unlocked=U
std::string resultLine(const PlayResult& result);

}  // namespace th::content
