// Asset files nested without end: every reader refuses them with one message through the shared
// depth check, before anything recursive (writing a value out for an error message) can touch them.
#include <gtest/gtest.h>

#include <functional>

#include "content/level/level_layout.h"
#include "content/level/scenery_file.h"
#include "content/menu/menu_data.h"
#include "kit/assets.h"
#include "kit/color_table.h"
#include "kit/terrain.h"
#include "kit/truck_catalog.h"

namespace th::test {
namespace {

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(AssetDepth, EveryReaderRefusesDeepNesting) {
    const std::string deep = nested(200'000);
    // A prop the scenery reader quotes in its error message.
    std::string scenery = "{\"variants\":[";
    for (int i = 0; i < 5; ++i) scenery += std::string(i ? "," : "") + "{\"name\":\"v\",\"props\":[" + deep + "]}";
    scenery += "]}";
    kit::setAssetsDir(TRAILHAUL_SOURCE_DIR "/assets");
    const auto terrain = sharedTerrain();
    struct Reader {
        const char* name;
        std::function<bool(const std::string&, std::string*)> parse;
        std::string text;
    };
    const Reader readers[] = {
        {"scenery", [](const std::string& t, std::string* e) { return content::level::parseScenery(t, e).has_value(); }, scenery},
        {"levels", [&](const std::string& t, std::string* e) { return content::parseLevelLayout(t, *terrain, 1.3f, e).has_value(); },
         "{\"levels\":" + deep + "}"},
        {"terrain", [](const std::string& t, std::string* e) { return Terrain::parseParams(t, e).has_value(); },
         "{\"roads\":" + deep + "}"},
        {"trucks", [](const std::string& t, std::string* e) { return parseTruckCatalog(t, e).has_value(); },
         "{\"trucks\":" + deep + "}"},
        {"colors", [](const std::string& t, std::string* e) { return parseColorTable(t, e).has_value(); },
         "{\"colors\":" + deep + "}"},
        {"menu", [](const std::string& t, std::string* e) { return content::parseMenuData(t, e).has_value(); },
         "{\"startingScore\":" + deep + "}"},
    };
    for (const Reader& r : readers) {
        std::string error;
        EXPECT_FALSE(r.parse(r.text, &error)) << r.name;
        EXPECT_EQ(error, "nested deeper than 64 levels") << r.name;
    }
    // Sixty-four levels are still read (and refused for what they hold, if anything).
    std::string error;
    EXPECT_FALSE(parseTruckCatalog("{\"trucks\":" + nested(63) + "}", &error));
    EXPECT_NE(error, "nested deeper than 64 levels");
}

// A bad prop is quoted cut and escaped in the message, and numbers the scene cannot place are refused.
TEST(AssetDepth, SceneryRefusesPropsItCannotPlace) {
    const auto withProp = [](const std::string& prop) {
        std::string text = "{\"variants\":[";
        for (int i = 0; i < 5; ++i) text += std::string(i ? "," : "") + "{\"name\":\"v\",\"props\":[" + prop + "]}";
        return text + "]}";
    };
    std::string error;
    ASSERT_TRUE(content::level::parseScenery(withProp("[\"tree\", 10, -20, 1.5]"), &error).has_value()) << error;
    EXPECT_FALSE(content::level::parseScenery(withProp("[\"tree\", 1e300, 0, 0]"), &error).has_value());
    EXPECT_NE(error.find("scenery.variants[0].props"), std::string::npos) << error;
    EXPECT_FALSE(content::level::parseScenery(withProp("[\"tree\\u001b[2J\", 1, 2, 3, 4]"), &error).has_value());
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << "escaped before it reaches a log line";
}

}  // namespace
}  // namespace th::test
