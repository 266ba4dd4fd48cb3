// The upgrade loader: at level start the stored truck's levels pick engine power, top speed and
// fuel interval from the truck's own tables; garage and menu scenes are left alone.
#include "kit/upgrade_loader.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/prefs_store.h"
#include "kit_scene.h"

namespace th::test {
namespace {

// Stores chosen upgrade levels in the preferences, loads a scene and looks at what reaches the
// truck and the fuel hook. runLevel does all of this and returns a snapshot, which the tests
// compare with the same truck's catalogue tables or, where nothing should be applied, with its
// base values.
struct Levels {
    int engine, speed, fuel;
};

// Plain copies, because the fixture and its truck are gone once runLevel returns. An empty
// fuelInterval means the hook was never called.
struct Applied {
    float power, topSpeed;
    std::optional<float> fuelInterval;  // what reached the level's hook
};

// The preferences belong to the fixture, so the scene is built first, the levels are stored under
// keys such as Engine2, and the scene is then loaded again to start with them in place.
Applied runLevel(const char* scene, int truck, Levels levels) {
    std::optional<float> handed;
    DriveScene setup{.name = scene, .truck = truck};
    setup.options.applyFuelInterval = [&handed](Runtime&, float seconds) { handed = seconds; };
    GameFixture fx(driveScene(setup));
    const std::string n = std::to_string(truck);
    fx.prefs().setInt("TruckID", truck);
    fx.prefs().setInt("Engine" + n, levels.engine);
    fx.prefs().setInt("Speed" + n, levels.speed);
    fx.prefs().setInt("Fuel" + n, levels.fuel);
    // A decoy: for truck 2 this sets Engine0, for truck 0 it sets Engine1. A loader that read the
    // wrong truck's key would pick up level 9.
    fx.prefs().setInt("Engine" + std::to_string(truck == 0 ? 1 : 0), 9);  // another truck's level
    fx.loadNow(scene);
    fx.frames(1);
    auto& controller = truckOf(fx);
    return {controller.enginePower, controller.topSpeed, handed};
}

TEST(UpgradeLoaderTest, AppliesTheStoredTrucksTablesInLevelScenesOnly) {
    struct Case {
        const char* scene;
        int truck;
        Levels levels;
        bool applies;
    };
    // Levels 0 and 10 are the two ends of the eleven-entry tables.
    const Case cases[] = {
        {"MainLevel", 2, {3, 1, 4}, true},    {"MainLevelNight", 5, {10, 0, 7}, true},
        {"MainLevel", 0, {0, 0, 0}, true},    {"Menu", 2, {3, 1, 4}, false},
        {"GarageView", 5, {10, 0, 7}, false},
    };
    for (const Case& c : cases) {
        // The run points the kit at the game's assets, so the catalogue is read after it.
        const Applied got = runLevel(c.scene, c.truck, c.levels);
        const TruckModel& model = truckCatalog().trucks[std::size_t(c.truck)];
        if (c.applies) {
            EXPECT_EQ(got.power, model.engineTable[std::size_t(c.levels.engine)]) << c.scene << " " << c.truck;
            EXPECT_EQ(got.topSpeed, model.speedTable[std::size_t(c.levels.speed)])
                << c.scene << " " << c.truck;
            ASSERT_TRUE(got.fuelInterval) << c.scene << " " << c.truck;
            EXPECT_EQ(*got.fuelInterval, model.fuelTable[std::size_t(c.levels.fuel)])
                << c.scene << " " << c.truck;
        } else {
            // Engine levels 3 and 10 lie above the base power in a rising table, so an upgrade
            // applied here by mistake would show.
            EXPECT_EQ(got.power, model.enginePower) << c.scene;
            EXPECT_EQ(got.topSpeed, model.topSpeed) << c.scene;
            EXPECT_FALSE(got.fuelInterval) << c.scene;
        }
    }
}

TEST(UpgradeLoaderTest, ALevelOutsideATableIsAnErrorAndKeepsThatValue) {
    Log::capture().clear();
    // 11 is one past the last index and -1 one before the first, with a valid speed level between
    // them: one bad level must not stop the others from being applied.
    const Applied got = runLevel("MainLevel", 1, {11, 2, -1});
    const TruckModel& model = truckCatalog().trucks[1];
    EXPECT_EQ(got.power, model.enginePower);
    EXPECT_EQ(got.topSpeed, model.speedTable[2]);
    // A bad fuel level skips the hook altogether; no substitute interval is handed over.
    EXPECT_FALSE(got.fuelInterval);
    EXPECT_EQ(Log::capture().count("Engine1 = 11 is outside the engine table (11 levels)"), 1u);
    EXPECT_EQ(Log::capture().count("Fuel1 = -1 is outside the fuel table"), 1u);
}

}  // namespace
}  // namespace th::test
