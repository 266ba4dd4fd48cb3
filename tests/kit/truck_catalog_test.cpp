// The truck catalogue and templates: ten distinct trucks in garage order, bad data refused,
// each template complete, seen by trigger volumes, and every truck drivable.
#include "kit/truck_catalog.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "engine/collider.h"
#include "engine/media.h"
#include "engine/physics.h"
#include "kit/color_loader.h"
#include "kit/horn.h"
#include "kit/paint.h"
#include "kit/upgrade_loader.h"
#include "kit/vehicle_audio.h"
#include "kit_scene.h"

namespace th::test {
namespace {

// Checks the truck data in three forms: the game's trucks.json loaded directly, small JSON texts
// handed to the parser, and the shared truckCatalog() that scenes are compared with. The scene
// tests build a level with driveScene, take its truck through truckOf and hold it against the
// catalogue entry of the same index. The assets directory is shared state, so a test either calls
// useGameAssets first or builds its fixture before it reads truckCatalog().
TEST(TruckCatalogTest, TenDistinctTrucksWithFullUpgradeTables) {
    useGameAssets();
    std::string error;
    auto catalog = loadTruckCatalog(kit::assetPath("trucks.json"), &error);
    ASSERT_TRUE(catalog) << error;
    ASSERT_EQ(catalog->trucks.size(), 10u);
    EXPECT_EQ(catalog->trucks[0].price, 0);
    // Sets drop duplicates, so ten entries at the end prove that no two trucks share a mass or an
    // engine power.
    std::set<float> masses, powers;
    for (std::size_t i = 0; i < catalog->trucks.size(); ++i) {
        const TruckModel& t = catalog->trucks[i];
        // Truck 0 has nothing before it. For the rest the price must strictly rise, so two trucks
        // at one price fail as well.
        if (i > 0) {
            EXPECT_GT(t.price, catalog->trucks[i - 1].price) << t.name;
        }
        masses.insert(t.mass);
        powers.insert(t.enginePower);
        for (const auto* table : {&t.engineTable, &t.speedTable, &t.fuelTable}) {
            // A wrong size ends the test here, before the [0] reads below could touch an empty
            // table.
            ASSERT_EQ(table->size(), 11u) << t.name;  // levels 0 to 10
            for (std::size_t l = 1; l < table->size(); ++l) {
                EXPECT_GT((*table)[l], (*table)[l - 1]) << t.name;
            }
        }
        // Level 0 is the truck without upgrades, so the first entry must equal the base value
        // exactly; otherwise a fresh truck would change when its levels are applied.
        EXPECT_EQ(t.engineTable[0], t.enginePower) << t.name;
        EXPECT_EQ(t.speedTable[0], t.topSpeed) << t.name;
    }
    EXPECT_EQ(masses.size(), 10u);
    EXPECT_EQ(powers.size(), 10u);
}

TEST(TruckCatalogTest, RefusesBadDataNamingTheMember) {
    const nlohmann::json good = nlohmann::json::parse(
        R"({"name": "T", "price": 0, "mass": 1500, "chassis": [1, 0.5, 2], "wheelRadius": 0.4, "enginePower": 6000,
            "topSpeed": 60, "upgrades": {"engine": [6000], "speed": [60], "fuel": [0.3]}})");
    // Proves that the unchanged truck parses. Without this, every case below could be refused for
    // a fault in the base data and still look right.
    ASSERT_TRUE(parseTruckCatalog(nlohmann::json{{"trucks", {good}}}.dump()));
    struct Case {
        const char* pointer;  // member to change ("" = the whole document below)
        nlohmann::json value;
        const char* error;
    };
    // Each value breaks one rule: type, range, element count, member spelling (case counts), a bad
    // element inside a table, an empty table, and a nested optional member.
    const Case cases[] = {
        {"/mass", "heavy", "trucks[0].mass: expected a number"},
        {"/mass", -5, "trucks[0].mass: must be from 100"},
        {"/chassis", {1, 2}, "trucks[0].chassis: expected three half extents"},
        {"/enginepower", 7000, "trucks[0].enginepower: unknown member"},
        {"/upgrades/fuel", {0.3, -1}, "trucks[0].upgrades.fuel[1]: must be from"},
        {"/upgrades/speed", nlohmann::json::array(), "trucks[0].upgrades.speed: expected a non-empty array"},
        {"/suspension", {{"stiffness", "soft"}}, "trucks[0].suspension.stiffness: expected a number"},
    };
    for (const auto& c : cases) {
        nlohmann::json truck = good;
        // Assigning through a pointer creates a member that is absent, which is how the misspelt
        // enginepower and the suspension block get into the copy.
        truck[nlohmann::json::json_pointer(c.pointer)] = c.value;
        std::string error;
        EXPECT_FALSE(parseTruckCatalog(nlohmann::json{{"trucks", {truck}}}.dump(), &error)) << c.pointer;
        // Searches for a part of the message, so the text may go on after it, as with the upper
        // end of a range.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.pointer << " gave: " << error;
    }
    // The pointer assignment above can only set members, so a missing one is tested separately.
    nlohmann::json missing = good;
    missing.erase("mass");
    std::string error;
    EXPECT_FALSE(parseTruckCatalog(nlohmann::json{{"trucks", {missing}}}.dump(), &error));
    EXPECT_NE(error.find("trucks[0].mass: missing"), std::string::npos) << error;
    EXPECT_FALSE(parseTruckCatalog(R"({"trucks": []})", &error));
    EXPECT_FALSE(parseTruckCatalog("{", &error));
    // The same string still held the message of an earlier refusal, so exact equality also shows
    // that a new error replaces the old text.
    EXPECT_EQ(error, "not valid JSON");
}

TEST(TruckCatalogTest, MissingFileGivesDefaultTrucksAndAnError) {
    TempDir dir;
    // Cleared first, so that the single message counted below must come from this test.
    Log::capture().clear();
    kit::setAssetsDir(dir.path().string());
    // The number is copied while the kit still points at the empty directory; the next line puts
    // the shared setting back for whatever runs later.
    const std::size_t count = truckCatalog().trucks.size();
    useGameAssets();
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(Log::capture().count("truck catalogue: cannot read"), 1u);
    EXPECT_EQ(truckCatalog().trucks[0].name, "Scout");
}

// Counts the solid colliders that enter its trigger volume.
class TriggerProbe : public Behaviour {
    TH_BEHAVIOUR(TriggerProbe)
   public:
    int players = 0;
    void onTriggerEnter(Collider& other) override { players += other.object().compareTag("Player") ? 1 : 0; }
};

TEST(TruckCatalogTest, TemplateBuildsACompleteTruckThatTriggerVolumesSee) {
    GameFixture fx(driveScene({.truck = 3}));
    auto& truck = truckOf(fx);
    SceneObject& root = truck.object();
    const TruckModel& model = truckCatalog().trucks[3];
    EXPECT_EQ(root.name(), "Truck3");
    EXPECT_TRUE(root.compareTag("Player"));
    // The component pointers that are used further on are asserted, so a missing one ends the test
    // instead of being dereferenced.
    ASSERT_NE(root.get<RigidBody>(), nullptr);
    EXPECT_EQ(root.get<RigidBody>()->mass, model.mass);
    ASSERT_NE(root.get<Collider>(), nullptr);
    EXPECT_FALSE(root.get<Collider>()->isTrigger);
    EXPECT_EQ(root.get<Collider>()->halfExtents, model.chassisHalfExtents);
    EXPECT_NE(root.get<VehicleAudio>(), nullptr);
    EXPECT_NE(root.get<Horn>(), nullptr);
    EXPECT_NE(root.get<UpgradeLoader>(), nullptr);
    ASSERT_NE(root.get<ColorLoader>(), nullptr);
    EXPECT_EQ(root.get<ColorLoader>()->truckNumber, 3);
    // Compares addresses: the loader must hold the very Paint that sits on the Body child, not an
    // equal one elsewhere.
    EXPECT_EQ(root.get<ColorLoader>()->material.get(), root.child("Body")->get<Paint>());
    EXPECT_EQ(truck.wheels.size(), 4u);
    EXPECT_NE(root.child("Headlights")->get<Light>(), nullptr);
    EXPECT_EQ(truck.enginePower, model.enginePower);

    SceneObject& gate = fx.rt().createObject("Gate");
    gate.transform().setPosition({0, 1, 15});
    Collider::box(gate, {6, 3, 1}, true);
    auto& probe = gate.add<TriggerProbe>();
    truck.Move(1, 0, 0);
    fx.seconds(4);
    // The truck has to be well past the gate at z 15, or a count of zero would say nothing about
    // the trigger.
    ASSERT_GT(positionOf(fx).z, 20.0f);
    EXPECT_EQ(probe.players, 1);
}

TEST(TruckCatalogTest, EveryTruckSettlesOnItsWheelsAndDrives) {
    for (int n = 0; n < 10; ++n) {
        GameFixture fx(driveScene({.truck = n}));
        auto& truck = truckOf(fx);
        // Time for the suspension to come to rest before the ride height is measured.
        fx.seconds(1.5);
        EXPECT_EQ(truck.wheelsOnGround(), 4) << n;
        EXPECT_NEAR(positionOf(fx).y, truck.model().rideHeight(), 0.05f) << n;
        truck.Move(1, 0.3f, 0);
        fx.seconds(4);
        // The slight steer bends the path, so the distance is taken across x and z together, not
        // along z alone.
        EXPECT_GT(std::hypot(positionOf(fx).x, positionOf(fx).z), 15.0f) << n;
        EXPECT_GT(truck.object().transform().up().y, 0.95f) << n;
    }
}

}  // namespace
}  // namespace th::test
