// The garage's colour buttons: the colour is stored per truck and the shown truck is painted.
#include "progress/color_picker.h"

#include <gtest/gtest.h>

#include "engine/prefs_store.h"
#include "kit/color_loader.h"
#include "progress/register_progress_types.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// Eight distinct colours, so valid indices are 0 to 7 and a painted colour identifies the index it
// came from. The picker and the loader must share this table, or a stored index would mean
// different colours to each.
const std::vector<Color> kTable = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1},
                                   {0, 1, 1, 1}, {1, 0, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}};

// The truck on the stand: tagged "Player", its paint and colour loader on a child.
void buildGarage(Runtime& rt) {
    rt.createObject("Garage").add<ColorPicker>().Colors = kTable;
    SceneObject& truck = rt.createObject("Truck2");
    truck.setTag("Player");
    SceneObject& body = truck.createChild("Body");
    auto& paint = body.add<Paint>();
    auto& loader = body.add<ColorLoader>();
    // This number has to match the TruckID the tests store, as it ties the loader to the key
    // "TruckColor2".
    loader.truckNumber = 2;
    loader.colors = kTable;
    loader.material = paint.ref<Paint>();
}

class ColorPickerTest : public ::testing::Test {
protected:
    GameFixture fx{[](Runtime& rt) {
                       registerProgressTypes();
                       rt.addScene("Menu", 1, buildGarage);
                   },
                   false};
    ColorPicker& picker() { return *fx.get("Garage").get<ColorPicker>(); }
    Color paint() { return fx.get("Truck2/Body").get<Paint>()->color; }
};

TEST_F(ColorPickerTest, ColourIsStoredForTheShownTruckAndPaintedAtOnce) {
    fx.prefs().setInt("TruckID", 2);
    fx.loadNow("Menu");
    picker().SetColor(5);
    EXPECT_EQ(fx.prefs().getInt("TruckColor2"), 5);
    // The missing key for truck 0 shows that the colour went to the selected truck and not to a
    // default one.
    EXPECT_FALSE(fx.prefs().has("TruckColor0"));
    EXPECT_EQ(paint(), kTable[5]);
    // Index 0 is a real choice and must replace the stored 5; it does not mean "no colour".
    picker().SetColor(0);
    EXPECT_EQ(fx.prefs().getInt("TruckColor2"), 0);
    EXPECT_EQ(paint(), kTable[0]);
}

TEST_F(ColorPickerTest, ColourIndexOutsideTheTableIsRefused) {
    fx.prefs().setInt("TruckID", 2);
    fx.prefs().setInt("TruckColor2", 3);
    fx.loadNow("Menu");
    // 8 is the table's size, the first index past its end, and -1 lies just below its start. Both
    // must leave the stored 3 and the paint unchanged, and each logs one line.
    for (int index : {8, -1}) {
        picker().SetColor(index);
        EXPECT_EQ(fx.prefs().getInt("TruckColor2"), 3) << index;
        EXPECT_EQ(paint(), kTable[3]) << index;
    }
    EXPECT_EQ(fx.logCount("ColorPicker: no colour"), 2u);
}

TEST_F(ColorPickerTest, WithoutATruckOnTheStandOnlyTheStoreChanges) {
    fx.loadNow("Menu");
    // The truck is removed after the load, so the picker has nothing to paint. No TruckID was
    // stored in this test, so the choice goes to truck 0's key.
    fx.get("Truck2").destroy();
    picker().SetColor(4);
    EXPECT_EQ(fx.prefs().getInt("TruckColor0"), 4);
    EXPECT_EQ(fx.logCount("ColorPicker: no truck with a colour loader"), 1u);
}

}  // namespace
}  // namespace th::test
