// Scene loads: when they happen, what goes, what is built, what survives.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics.h"
#include "recording_behaviour.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// The journal is captured by reference here and in the scene builds, so each test declares it
// before the fixture. The survivor stands between "a" and "a2" so that its place in the order of
// calls shows.
GameFixture::Installer twoScenes(Journal& j) {
    return [&j](Runtime& rt) {
        rt.addScene("A", 0, [&j](Runtime& r) {
            probeObject(r, j, "a");
            auto& keeper = r.createObject("keeper");
            keeper.add<Probe>(j, "keeper");
            r.keepAcrossLoads(keeper);
            probeObject(r, j, "a2");
        });
        rt.addScene("B", 1, [&j](Runtime& r) {
            j.push_back("build B");
            r.createObject("b").add<Probe>(j, "b");
            r.findPath("b")->createChild("inner").add<Probe>(j, "inner");
        });
    };
}

TEST(SceneLoad, BuildsAtTheFirstFrameInCreationOrderWithSurvivorsAmongThem) {
    Journal j;
    GameFixture fx(twoScenes(j), false);
    // The test asks for no frame: constructing the fixture has already started the first scene.
    EXPECT_EQ(j,
              (Journal{"a.create", "a.enable", "keeper.create", "keeper.enable", "a2.create", "a2.enable"}));
    EXPECT_EQ(fx.rt().sceneName(), "A");
    EXPECT_EQ(fx.rt().sceneIndex(), 0);
}

TEST(SceneLoad, TakesEffectAtTheEndOfTheFrameAndKeepsSurvivors) {
    Journal j;
    GameFixture fx(twoScenes(j), false);
    Runtime& rt = fx.rt();
    fx.frames(1);
    // The hooks split one frame in two: the load is requested in update, and the late call of the
    // same frame must still find scene A.
    auto& a = *rt.findPath("a")->get<Probe>();
    a.on("update", [&] {
        EXPECT_TRUE(rt.loadScene("B"));
        EXPECT_TRUE(rt.sceneLoadPending());
    });
    a.on("late", [&] {
        EXPECT_EQ(rt.sceneName(), "A");
        EXPECT_NE(rt.findPath("a"), nullptr) << "the old scene lives to the end of the frame";
    });
    // Dropping the first scene's entries lets the keeper.create count below show that the survivor
    // is not created a second time.
    j.clear();
    fx.frames(1);
    Journal tail;
    bool afterGui = false;
    for (const auto& e : j) {
        // "a2" was created last, so its gui entry marks the end of the frame's ordinary calls. The
        // flag is tested before it is set, which leaves that entry itself out of the tail.
        if (afterGui && e.rfind("keeper.", 0) != 0) tail.push_back(e);
        if (e == "a2.gui") afterGui = true;
    }
    // Old objects go one by one, each disabled before it is destroyed, and the build of B starts
    // only after the last has gone.
    EXPECT_EQ(tail, (Journal{"a.disable", "a.destroy", "a2.disable", "a2.destroy", "build B", "b.create",
                             "b.enable", "inner.create", "inner.enable"}));
    EXPECT_EQ(rt.sceneName(), "B");
    EXPECT_EQ(rt.sceneIndex(), 1);
    EXPECT_EQ(rt.findPath("a"), nullptr);
    EXPECT_NE(rt.findPath("b/inner"), nullptr);

    // The survivor sees none of it, through further loads too.
    fx.loadNow(1);
    // B is already the current scene, so this also covers loading a scene over itself.
    fx.loadNow("B");
    fx.frames(1);
    ASSERT_NE(rt.findPath("keeper"), nullptr);
    EXPECT_EQ(only(j, "keeper.create").size(), 0u);
    EXPECT_EQ(only(j, "keeper.destroy").size(), 0u);
    EXPECT_EQ(only(j, "keeper.disable").size(), 0u);
}

// Requests for scenes that are not in the build list.
struct UnknownScene {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::function<bool(Runtime&)> load;
};

class SceneLoadRefused : public ::testing::TestWithParam<UnknownScene> {};

TEST_P(SceneLoadRefused, WithAWarningAndNothingChanged) {
    Journal j;
    GameFixture fx(twoScenes(j), false);
    EXPECT_FALSE(GetParam().load(fx.rt()));
    EXPECT_FALSE(fx.rt().sceneLoadPending());
    // A frame is run because loads take effect at its end: a request refused but still queued
    // would show here.
    fx.frames(1);
    EXPECT_EQ(fx.rt().sceneName(), "A");
    EXPECT_NE(fx.rt().findPath("a"), nullptr);
    // The warning must be the last line logged, so the frame run above may log nothing after it.
    EXPECT_EQ(Log::capture().lines().back().level, LogLevel::Warning);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneLoadRefused,
    ::testing::Values(UnknownScene{"name", [](Runtime& rt) { return rt.loadScene("Nowhere"); }},
                      UnknownScene{"empty", [](Runtime& rt) { return rt.loadScene(""); }},
                      UnknownScene{"index", [](Runtime& rt) { return rt.loadScene(7); }},
                      UnknownScene{"negative", [](Runtime& rt) { return rt.loadScene(-1); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneLoad, SurvivingBodyMovesUnderTheNewScenesPhysics) {
    GameFixture fx(
        [](Runtime& rt) {
            rt.addScene("A", 0, [](Runtime& r) {
                auto& truck = r.createObject("truck");
                truck.add<RigidBody>().velocity = {1, 0, 0};
                r.keepAcrossLoads(truck);
            });
            // The physics is set after the truck's body was made, so it has to take over a body
            // that already exists.
            rt.addScene("B", 1, [](Runtime& r) { r.setPhysics(std::make_unique<SimpleMotion>()); });
        },
        false);
    fx.loadNow("B");
    auto& truck = *fx.find("truck");
    // Read after the load, so only movement under B counts: 1 unit per second for one second gives
    // 1.
    const float before = truck.transform().position().x;
    fx.seconds(1);
    EXPECT_NEAR(truck.transform().position().x - before, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace th::test
