// Every level of both level scenes, driven by the autopilot with truck 0, gives exactly the
// results recorded in level_results.txt: the result line, the frame count, the refuels and the
// truck's resting place to the last bit. Anything that changes the terrain's heights or
// collision data, the physics or the trigger pass by one bit shows here.
// TRAILHAUL_RECORD_LEVEL_RESULTS=1 writes the file afresh (only after a change that is meant to
// move the results).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "content/level/headless_play.h"
#include "engine/scene_object.h"
#include "level_fixture.h"
#include "support/file_text.h"

namespace th::test {
namespace {

const std::string kExpectedPath = std::string(TRAILHAUL_SOURCE_DIR) + "/tests/content/level_results.txt";

// "%a" prints a float's exact bits.
std::string exact(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
    return text;
}

std::string playAndDescribe(int level, bool night) {
    GameFixture fx(gameContent(), false);
    storeChoice(fx, level, night);
    fx.prefs().setInt(keys::Coins.name, 0);
    const content::PlayResult r = content::playStoredLevel(fx.rt());
    std::ostringstream line;
    line << (night ? "night " : "day ") << content::resultLine(r) << " frames=" << r.frames
         << " refuels=" << r.refuels << " lowestFuel=" << r.lowestFuel;
    if (SceneObject* truck = fx.rt().findWithTag("Player")) {
        const Vec3 at = truck->transform().position();
        line << " at=" << exact(at.x) << "," << exact(at.y) << "," << exact(at.z);
    }
    return line.str();
}

TEST(LevelResultsTest, EveryLevelDayAndNightGivesTheRecordedResult) {
    std::string actual;
    for (bool night : {false, true})
        for (int level = 1; level <= 25; ++level) actual += playAndDescribe(level, night) + "\n";

    if (std::getenv("TRAILHAUL_RECORD_LEVEL_RESULTS")) {
        std::ofstream(kExpectedPath, std::ios::binary) << actual;
        GTEST_SKIP() << "recorded " << kExpectedPath;
    }
    EXPECT_EQ(readFile(kExpectedPath), actual);
}

}  // namespace
}  // namespace th::test
