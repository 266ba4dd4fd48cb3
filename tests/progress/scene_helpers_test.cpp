// The small scene behaviours: light-shaft target, activation follower, survivor, look-at.
#include <gtest/gtest.h>

#include "progress/dont_destroy_obj.h"
#include "progress/light_manager.h"
#include "progress/look_at.h"
#include "progress/register_progress_types.h"
#include "progress/tobe_active.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// Puts the small scene behaviours into one scene and checks each on its own objects. The fixture
// loads that scene and runs one frame before every test, so start-up work is done by the time a
// test begins. Objects that must react to activation are built inactive, which leaves the first
// activation to the test. A second, nearly empty scene serves to show what survives a load.
void buildScene(Runtime& rt) {
    SceneObject& root = rt.createObject("Scene");
    // Given only a name, with no tag or Camera, and still expected to become the light manager's
    // target.
    root.createChild("Main Camera");
    auto& lights = root.add<LightManager>();
    for (int i = 0; i < 2; ++i)
        lights.lighShaft.push_back(root.createChild("Shaft" + std::to_string(i)).add<LightShaft>().ref<LightShaft>());
    SceneObject& follower = root.createChild("Menuset");
    follower.setActive(false);
    SceneObject& leader = root.createChild("Leader");
    // Made inactive before the behaviour is added, so it cannot react until a test activates it.
    leader.setActive(false);
    leader.add<TobeActive>().menuset = follower.ref();
    SceneObject& lone = root.createChild("Lone");
    lone.setActive(false);
    // Left without a menuset on purpose, for the test of the unwired case.
    lone.add<TobeActive>();
    rt.createObject("Keeper").add<DontDestroyObj>();
    rt.createObject("Watcher").add<LookAt>();
    rt.createObject("Target");
}

class SceneHelpersTest : public ::testing::Test {
protected:
    GameFixture fx{[](Runtime& rt) {
                       registerProgressTypes();
                       rt.addScene("Scene", 1, buildScene);
                       rt.addScene("Other", 2, [](Runtime& r) { r.createObject("Other"); });
                   },
                   false};
    void SetUp() override {
        fx.loadNow("Scene");
        fx.frames(1);
    }
};

TEST_F(SceneHelpersTest, LightManagerTargetsTheMainCameraAndRetargetsShafts) {
    LightManager& lights = *fx.get("Scene").get<LightManager>();
    EXPECT_EQ(lights.target.get(), &fx.get("Scene/Main Camera"));
    SceneObject& sun = fx.get("Target");
    lights.SetTarget(&sun);
    // One call on the manager has to reach each shaft in its list.
    for (const auto& shaft : lights.lighShaft) EXPECT_EQ(shaft->target.get(), &sun);
}

TEST_F(SceneHelpersTest, TobeActiveCarriesItsActivationOver) {
    SceneObject& leader = fx.get("Scene/Leader");
    leader.setActive(true);
    EXPECT_TRUE(fx.get("Scene/Menuset").activeSelf());
    leader.setActive(false);
    EXPECT_FALSE(fx.get("Scene/Menuset").activeSelf());

    SceneObject& lone = fx.get("Scene/Lone");
    lone.setActive(true);
    // The missing wiring is logged once on activation, and switching off afterwards must cope with
    // it as well.
    EXPECT_EQ(fx.logCount("TobeActive on Lone: menuset is not wired"), 1u);
    lone.setActive(false);  // nothing to switch off
    EXPECT_FALSE(lone.activeSelf());
}

TEST_F(SceneHelpersTest, DontDestroyObjSurvivesSceneLoads) {
    fx.loadNow("Other");
    EXPECT_NE(fx.find("Keeper"), nullptr);
    // Watcher was a root object of the same scene but has no such behaviour, so its loss shows
    // that the load really clears objects.
    EXPECT_EQ(fx.find("Watcher"), nullptr);
    // Builds the scene again, including another Keeper; the check after it asks only that one can
    // be found, not how many there are.
    fx.loadNow("Scene");
    EXPECT_NE(fx.find("Keeper"), nullptr);
}

TEST_F(SceneHelpersTest, LookAtFacesItsTargetEveryFrame) {
    SceneObject& watcher = fx.get("Watcher");
    const Quat authored = Quat::euler(0, 30, 0);
    watcher.transform().setRotation(authored);
    fx.frames(1);
    EXPECT_EQ(watcher.transform().rotation(), authored) << "no target: rotation kept";

    watcher.get<LookAt>()->target = fx.get("Target").ref();
    // Away from the origin, so a direction taken from the target's position alone would be wrong.
    watcher.transform().setPosition({1, 2, 3});
    for (const Vec3 offset : {Vec3{10, 0, 0}, Vec3{0, 0, -4}, Vec3{3, 4, 0}, Vec3{-1, -1, 1}, Vec3{0, 5, 0}}) {
        // The offset is measured from the watcher: (10, 0, 0) puts the target at (11, 2, 3) and
        // must give a forward of (1, 0, 0).
        fx.get("Target").transform().setPosition(Vec3{1, 2, 3} + offset);
        fx.frames(1);
        const Vec3 forward = watcher.transform().forward();
        // Scaled to length 1: (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0).
        const Vec3 expected = offset * (1.0f / offset.length());
        EXPECT_NEAR(forward.x, expected.x, 1e-5f) << offset.x << "," << offset.y << "," << offset.z;
        EXPECT_NEAR(forward.y, expected.y, 1e-5f) << offset.x << "," << offset.y << "," << offset.z;
        EXPECT_NEAR(forward.z, expected.z, 1e-5f) << offset.x << "," << offset.y << "," << offset.z;
        // Straight up, as with (0, 5, 0), forward and the world's up are parallel and do not fix a
        // sideways direction, so only forward is checked there.
        if (offset.x != 0 || offset.z != 0) {
            EXPECT_NEAR(watcher.transform().right().y, 0.0f, 1e-5f) << "no roll: the world's up stays up";
        }
    }
}

}  // namespace
}  // namespace th::test
