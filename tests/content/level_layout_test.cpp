// Reading the level design: distances along the terrain's roads become a route and placed
// trigger areas; a design that cannot be placed is refused with the place of the problem.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "content/level/level_layout.h"
#include "content/level/level_route.h"
#include "kit/assets.h"
#include "kit/terrain.h"

namespace th::test {
namespace {

using Json = nlohmann::json;

// Hands the tests the terrain that designs are resolved against. The assets folder is set on each
// call before sharedTerrain() is asked for, so a test can run alone or in whatever order the
// runner picks.
const Terrain& gameTerrain() {
    kit::setAssetsDir(TRAILHAUL_SOURCE_DIR "/assets");
    return *sharedTerrain();
}

// One level on the ring road from the game's spawn point: a coin, a pad, a sea fail area.
Json baseDesign() {
    // This design must stay valid, because each error case changes one thing in a copy of it. Its
    // leg starts at 1296, the same distance as the spawn point, and runs for 1700 - 1296 = 404 m,
    // so the coin at 100, the pad at 200 and the save point at 300 lie well inside the route.
    return Json::parse(R"({
        "spawn": {"road": "ring", "at": 1296},
        "failAreas": [{"name": "SeaSouth", "center": [0, -2, -247], "halfExtents": [260, 6.5, 14]}],
        "levels": [{"level": 1, "legs": [["ring", 1296, 1700]], "coins": [100],
                    "refuels": [[200, "right"]], "savePoints": [300]}]
    })");
}

// The document is turned back into text, so the parser does its own reading of the JSON as well as
// its checks. The 1.3f is the height above the ground at which the spawn point is expected.
std::optional<content::LevelLayout> parse(const Json& doc, std::string* error) {
    return content::parseLevelLayout(doc.dump(), gameTerrain(), 1.3f, error);
}

TEST(LevelLayoutTest, ResolvesTheRouteAndPlacesThePadBesideIt) {
    std::string error;
    const auto layout = parse(baseDesign(), &error);
    ASSERT_TRUE(layout) << error;
    ASSERT_EQ(layout->levels.size(), 1u);
    const content::LevelPlan& level = layout->levels[0];
    // 1700 - 1296 gives 404; the 3 m of tolerance lets the length measured on the resolved road
    // differ a little from the distances in the design.
    EXPECT_NEAR(level.length, 404, 3);
    EXPECT_NEAR(level.road.front().x, layout->spawnAt.x, 0.01);
    EXPECT_NEAR(layout->spawnAt.y, terrainHeight(layout->spawnAt.x, layout->spawnAt.z) + 1.3f, 0.01);
    ASSERT_EQ(level.refuels.size(), 1u);
    ASSERT_EQ(level.savePoints.size(), 1u);
    ASSERT_EQ(level.coins.size(), 1u);
    // The design names no award, so this value comes from the parser.
    EXPECT_EQ(level.award, 100);

    const Vec3 pad = level.refuels[0].pad.center;
    // With false the truck visits the pads, and 1.5f comes back as the stopSeconds of the waypoint
    // at the pad. The loop below with true is the skipping variant.
    const auto withStops = content::autopilotRoute(level, false, 1.5f);
    int stops = 0;
    for (const Waypoint& w : withStops) {
        if (!w.stop) continue;
        ++stops;
        EXPECT_NEAR(w.position.x, pad.x, 0.01);
        EXPECT_NEAR(w.position.z, pad.z, 0.01);
        EXPECT_EQ(w.stopSeconds, 1.5f);
    }
    // Without this count the loop would also pass on a route that never stops.
    EXPECT_EQ(stops, 1);
    // Skipping, the route keeps to the road and passes the pad at a distance.
    for (const Waypoint& w : content::autopilotRoute(level, true, 1.5f)) {
        EXPECT_FALSE(w.stop);
        EXPECT_GT(std::hypot(w.position.x - pad.x, w.position.z - pad.z), content::LevelFurniture::kPadOffset - 0.5f);
    }
}

// One way to spoil the valid design. The name becomes part of the test's name, so googletest needs
// it to be unique and made of letters, digits or underscores.
struct BadDesign {
    const char* name;
    std::function<void(Json&)> change;
    const char* error;  // part of the message
};

class LevelLayoutErrorTest : public testing::TestWithParam<BadDesign> {};

// Applies one change to a fresh copy of the valid design, so a refusal can be put down to that
// change alone.
TEST_P(LevelLayoutErrorTest, IsRefusedWithItsPlace) {
    Json doc = baseDesign();
    GetParam().change(doc);
    std::string error;
    EXPECT_FALSE(parse(doc, &error));
    // Only a part of the message has to match, which lets a case leave out figures that depend on
    // the terrain, such as the end of road "north".
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// Returns a reference into the document, so that an assignment through it changes the design that
// is parsed.
Json& level(Json& doc) { return doc["levels"][0]; }

// The wanted text also tells which check refused the design. A leg to 1e9 breaks the limit of
// 100000 on distances, while 1296 to 99999 keeps within it and is stopped by the 20000 m limit,
// being 98703 m long. The case that assigns "{" stores a JSON string, which dump() quotes, so the
// parser meets well-formed JSON that is not an object.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelLayoutErrorTest,
    testing::Values(
        BadDesign{"UnknownRoad", [](Json& d) { level(d)["legs"] = Json::parse(R"([["moon", 0, 100]])"); },
                  "levels.levels[0].legs[0]: no road \"moon\""},
        BadDesign{"OffTheEndOfARoad",
                  [](Json& d) { level(d)["legs"] = Json::parse(R"([["ring", 1296, 1336.2], ["north", 0, 500]])"); },
                  "legs[1]: distances on road \"north\" run from 0 to"},
        BadDesign{"LegsThatDoNotMeet",
                  [](Json& d) { level(d)["legs"] = Json::parse(R"([["ring", 1296, 1400], ["north", 100, 300]])"); },
                  "legs[1]: does not start where the previous leg ends"},
        BadDesign{"NotFromTheSpawnPoint", [](Json& d) { level(d)["legs"] = Json::parse(R"([["ring", 100, 500]])"); },
                  "the route must start at the spawn point"},
        BadDesign{"CoinByTheSpawnPoint", [](Json& d) { level(d)["coins"] = {12}; }, "within 30 m of the spawn point"},
        BadDesign{"CoinPastTheFinish", [](Json& d) { level(d)["coins"] = {900}; }, "coins[0]: expected a route distance"},
        BadDesign{"PadAtTheFinish", [](Json& d) { level(d)["refuels"] = Json::parse(R"([[385, "left"]])"); },
                  "refuels[0]: a pad needs 18 m of route on both sides"},
        BadDesign{"PadOnNoSide", [](Json& d) { level(d)["refuels"] = Json::parse(R"([[200, "up"]])"); },
                  "expected [distance, \"left\"|\"right\"]"},
        BadDesign{"FinishOnTheFirstLap", [](Json& d) { level(d)["legs"] = Json::parse(R"([["ring", 1296, 2696]])"); },
                  "Finish stands on the route driven before it"},
        BadDesign{"LevelsOutOfOrder", [](Json& d) { level(d)["level"] = 2; }, "levels must be listed in order"},
        BadDesign{"NoFailArea", [](Json& d) { d["failAreas"] = Json::array(); }, "fail areas"},
        BadDesign{"NotJson", [](Json& d) { d = "{"; }, "expected an object"},
        // Numbers no level needs, each refused where it is read, with its value.
        BadDesign{"LegToInfinity", [](Json& d) { level(d)["legs"] = Json::parse(R"([["ring", 1296, 1e308]])"); },
                  "legs[0]: distances must be from -100000 to 100000, got [\"ring\",1296,1e+308]"},
        BadDesign{"LegRoundTheRingForAges",
                  [](Json& d) { level(d)["legs"] = Json::parse(R"([["ring", 1296, 1000000000]])"); },
                  "legs[0]: distances must be from"},
        BadDesign{"RouteOfAHundredKilometres",
                  [](Json& d) { level(d)["legs"] = Json::parse(R"([["ring", 1296, 99999], ["ring", 99999, -99999]])"); },
                  "legs[0]: a route may be at most 20000 m long"},
        BadDesign{"CoinAtInfinity", [](Json& d) { level(d)["coins"] = Json::parse("[1e308]"); },
                  "route distance from 0 to 391, got 1e+308"},
        BadDesign{"PadAtInfinity", [](Json& d) { level(d)["refuels"] = Json::parse(R"([[-1e308, "left"]])"); },
                  "refuels[0]: expected [distance, \"left\"|\"right\"] with a route distance, got [-1e+308"},
        BadDesign{"FailAreaAtInfinity",
                  [](Json& d) { d["failAreas"][0]["center"] = Json::parse("[0, 1e308, 0]"); },
                  "failAreas[0].center: expected [x, y, z] with numbers from"},
        BadDesign{"FailAreaInsideOut",
                  [](Json& d) { d["failAreas"][0]["halfExtents"] = Json::parse("[-5, 1, 1]"); },
                  "failAreas[0].halfExtents: expected [x, y, z] with numbers from"}),
    [](const testing::TestParamInfo<BadDesign>& info) { return info.param.name; });

}  // namespace
}  // namespace th::test
