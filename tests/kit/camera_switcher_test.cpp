// The camera rig: the switcher wraps around its cameras with one active at a time, and the
// chase camera follows the truck (a respawned one too) in the late-update moment.
#include "kit/camera_switcher.h"

#include <gtest/gtest.h>

#include "kit/truck_cameras.h"
#include "kit_scene.h"

namespace th::test {
namespace {

TEST(CameraSwitcherTest, NextWrapsToTheFirstWithOneCameraActive) {
    GameFixture fx(driveScene({}));
    SceneObject& rig = fx.rt().instantiate(cameraRigTemplate(), {}, {});
    auto* switcher = rig.get<CameraSwitcher>();
    ASSERT_EQ(switcher->cameras.size(), 3u);
    auto active = [&] {
        std::string names;
        for (auto& camera : switcher->cameras)
            if (camera->activeSelf()) names += camera->name();
        return names;
    };
    EXPECT_EQ(active(), "Main Camera");
    const char* expected[] = {"BonnetCamera", "FreeCamera", "Main Camera", "BonnetCamera"};
    for (const char* name : expected) {
        switcher->Next();
        EXPECT_EQ(active(), name);
    }
    EXPECT_EQ(switcher->index, 1);
}

TEST(CameraSwitcherTest, ChaseCameraFollowsTheTruckAndItsReplacement) {
    GameFixture fx(driveScene({}));
    SceneObject& rig = fx.rt().instantiate(cameraRigTemplate(), {}, {});
    SceneObject& camera = *rig.child("Main Camera");
    auto& truck = truckOf(fx);
    truck.Move(1, 0.4f, 0);
    fx.seconds(4);
    auto behind = [&](SceneObject& target) {
        const Transform& t = target.transform();
        return t.inverseTransformPoint(camera.transform().position());
    };
    Vec3 local = behind(truck.object());
    EXPECT_LT(local.z, -5.0f);  // behind
    EXPECT_GT(local.y, 1.5f);   // above
    EXPECT_LT(std::fabs(local.x), 3.0f);
    // It looks at the truck.
    const Vec3 toTruck = truck.object().transform().position() - camera.transform().position();
    EXPECT_GT(camera.transform().forward().dot(toTruck * (1.0f / toTruck.length())), 0.95f);

    // The truck is destroyed and another one made elsewhere (a respawn).
    truck.object().destroy();
    fx.frames(1);
    SceneObject& again = fx.rt().instantiate(truckTemplate(0), {-60, 1.2f, 40}, Quat::euler(0, 180, 0));
    fx.seconds(2);
    local = behind(again);
    EXPECT_LT(local.z, -5.0f);
    EXPECT_LT(std::fabs(local.x), 1.0f);
}

}  // namespace
}  // namespace th::test
