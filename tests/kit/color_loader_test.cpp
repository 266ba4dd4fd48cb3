// The colour loader: each truck reads "TruckColor" + its own number and paints itself from the
// shared eight-colour table; bad indexes and bad tables are refused.
#include "kit/color_loader.h"

#include <gtest/gtest.h>

#include "engine/prefs_store.h"
#include "kit/color_table.h"
#include "kit_scene.h"

namespace th::test {
namespace {

Color paintOf(SceneObject& truck) { return truck.get<ColorLoader>()->material->color; }

TEST(ColorLoaderTest, EachTruckAppliesItsOwnStoredColour) {
    GameFixture fx(driveScene({.x = -100}));
    const auto& table = truckColors();
    ASSERT_EQ(table.size(), 8u);
    struct Case {
        int truck, color;
    };
    const Case cases[] = {{0, 5}, {4, 2}, {9, 7}, {6, 0}};
    // Stored before the trucks are made, because the checks below follow instantiate with no frame
    // run in between.
    for (const Case c : cases) fx.prefs().setInt("TruckColor" + std::to_string(c.truck), c.color);
    float x = 0;
    for (const Case c : cases) {
        // x grows before it is used, so the trucks stand at 10, 20, 30 and 40, clear of each other
        // and of the scene's own truck at -100.
        SceneObject& truck = fx.rt().instantiate(truckTemplate(c.truck), {x += 10, 2, 0}, {});
        EXPECT_EQ(paintOf(truck), table[std::size_t(c.color)]) << c.truck;
        EXPECT_EQ(truck.get<ColorLoader>()->colorIndex, c.color) << c.truck;
    }
    // The garage paints the shown truck at once with any table entry.
    auto* loader = fx.rt().findObjectOfType<ColorLoader>();
    loader->ApplyColor(3);
    EXPECT_EQ(loader->material->color, table[3]);
}

TEST(ColorLoaderTest, AnIndexOutsideTheTableKeepsThePaint) {
    GameFixture fx(driveScene({}));
    // The table's indexes run from 0 to 7, so 8 is the first one past its end.
    fx.prefs().setInt("TruckColor2", 8);
    SceneObject& truck = fx.rt().instantiate(truckTemplate(2), {10, 2, 0}, {});
    EXPECT_EQ(paintOf(truck), truckColors()[0]);
    EXPECT_EQ(fx.logCount("TruckColor2 = 8 is not a colour index"), 1u);
    // The same rule for an index passed in directly instead of read from the store, this time
    // below the table.
    truck.get<ColorLoader>()->ApplyColor(-1);
    EXPECT_EQ(paintOf(truck), truckColors()[0]);
}

TEST(ColorLoaderTest, ColourTableFileIsCheckedAndShared) {
    useGameAssets();
    std::string error;
    auto table = loadColorTable(kit::assetPath("colors.json"), &error);
    ASSERT_TRUE(table) << error;
    // The table the trucks share has to equal the one read afresh from the asset file.
    EXPECT_EQ(*table, truckColors());
    struct Case {
        const char* json;
        const char* error;
    };
    // The last two texts carry eight entries to get past the count check, so the reader reaches
    // entry 0 and its message names the exact place of the fault.
    const Case cases[] = {
        {"{}", "colors.colors: expected an array of 8 colours"},
        {R"({"colors": [{"rgb": [1, 0, 0]}]})", "expected an array of 8 colours"},
        {R"({"colors": [{"rgb": [1.5, 0, 0]}, {}, {}, {}, {}, {}, {}, {}]})",
         "colors.colors[0].rgb[0]: must be from 0 to 1"},
        {R"({"colors": [{"rgb": [1, 0]}, {}, {}, {}, {}, {}, {}, {}]})",
         "colors.colors[0].rgb: expected three components"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(parseColorTable(c.json, &error)) << c.json;
        // Only a part of the message is looked for, so a case may leave out the path in front, as
        // the second one does.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " gave: " << error;
    }
}

}  // namespace
}  // namespace th::test
