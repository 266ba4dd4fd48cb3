// Templates: a copy of the tree is placed at a position and rotation in the current scene.
#include <gtest/gtest.h>

#include "recording_behaviour.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// Compares with a tolerance because rotated positions are computed in floating point and rarely
// come out exact.
void expectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Probes write to the journal by reference, so it must outlive the copies. Making the template
// logs nothing: the tests see entries from copies alone.
Template truckTemplate(Journal& j) {
    return makeTemplate("Truck", [&j](SceneObject& root) {
        root.add<Probe>(j, "truck");
        auto& wheel = root.createChild("Wheel");
        wheel.transform().setLocalPosition({0, 0, 2});  // two metres ahead of the root
        wheel.add<Probe>(j, "wheel");
    });
}

TEST(Template, CopyIsPlacedAndGoesLiveWithCreationCalls) {
    Journal j;
    GameFixture fx({}, false);
    const Template truck = truckTemplate(j);
    const Quat facingRight = Quat::euler(0, 90, 0);
    auto& copy = fx.rt().instantiate(truck, {10, 1, 5}, facingRight);
    EXPECT_EQ(copy.name(), "Truck");
    // No frame has run, so the calls come from within instantiate, the root's before its child's.
    EXPECT_EQ(j, (Journal{"truck.create", "truck.enable", "wheel.create", "wheel.enable"}));
    expectNear(copy.transform().position(), {10, 1, 5});
    // A turn of 90 degrees about Y takes the wheel's offset (0, 0, 2) to (2, 0, 0), and adding
    // (10, 1, 5) gives (12, 1, 5).
    expectNear(fx.find("Truck/Wheel")->transform().position(), {12, 1, 5});

    // A second copy is a separate tree.
    auto& second = fx.rt().instantiate(truck, {0, 0, 0}, Quat{});
    EXPECT_NE(&second, &copy);
    // Two copies with two probes each; the template's own tree is not counted.
    EXPECT_EQ(fx.rt().findObjectsOfType<Probe>().size(), 4u);
}

TEST(Template, CopyUnderAParentKeepsTheGivenWorldPlacement) {
    Journal j;
    GameFixture fx({}, false);
    auto& parent = fx.rt().createObject("Garage");
    // The parent is moved and turned so that a mix-up of local and world placement shows: (1, 2,
    // 3) taken as local would land at (99, 2, -3), facing backwards.
    parent.transform().setPositionAndRotation({100, 0, 0}, Quat::euler(0, 180, 0));
    auto& copy = fx.rt().instantiate(truckTemplate(j), {1, 2, 3}, Quat{}, &parent);
    EXPECT_EQ(copy.parent(), &parent);
    expectNear(copy.transform().position(), {1, 2, 3});
    expectNear(copy.transform().forward(), {0, 0, 1});
    EXPECT_EQ(fx.find("Garage/Truck/Wheel")->activeInHierarchy(), true);
}

TEST(Template, CopyMadeInASceneBuildGoesLiveWithTheScene) {
    Journal j;
    GameFixture fx(
        [&](Runtime& rt) {
            rt.addScene("Level", 0, [&](Runtime& r) {
                // The template is a temporary that is gone before the build ends, so the copy may
                // not depend on it. "built" comes first in the journal because creation calls wait
                // until the build has returned.
                r.instantiate(truckTemplate(j), {0, 0, 0}, Quat{});
                j.push_back("built");
            });
        },
        false);
    EXPECT_EQ(j, (Journal{"built", "truck.create", "truck.enable", "wheel.create", "wheel.enable"}));
}

}  // namespace
}  // namespace th::test
