// Display settings applied at scene start: ambient sound, overlay, view distance and bloom.
#include "progress/settings_loader.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/prefs_store.h"
#include "progress/effect_loader.h"
#include "progress/register_progress_types.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

// "Level" with the loader (camera not wired: the one tagged "MainCamera" is taken), a second
// camera object carrying its own bloom and an EffectLoader, and the overlay.
void buildLevel(Runtime& rt) {
    SceneObject& level = rt.createObject("Level");
    SceneObject& camera = level.createChild("Main Camera");
    camera.setTag("MainCamera");
    camera.add<Camera>();
    // Comes before the bloom on the same object, so taking the first ImageEffect would switch the
    // wrong one; bloomEffectOf has to pass over it.
    camera.add<ImageEffect>().effect = "AmplifyColor";
    camera.add<ImageEffect>();  // bloom, enabled as authored
    SceneObject& mirror = level.createChild("MirrorCamera");
    mirror.add<Camera>();
    mirror.add<ImageEffect>();
    // This camera's bloom follows the same setting through its own loader.
    mirror.add<EffectLoader>();
    auto& loader = level.add<SettingsLoader>();
    SceneObject& ambience = level.createChild("Ambience");
    loader.AmbiantSound = ambience.add<AudioSource>().ref<AudioSource>();
    loader.overlay = level.createChild("Overlay").ref();
}

// Reads the main camera during the first frame's late calls, before the end of the frame.
class CameraProbe : public Behaviour {
    TH_BEHAVIOUR(CameraProbe)
public:
    void onLateUpdate() override {
        // Keeps the values of the first frame; later frames would overwrite them with the state
        // after the bloom was switched.
        if (seen) return;
        seen = true;
        SceneObject* camera = runtime().findPath("Level/Main Camera");
        farClipInFrame = camera->get<Camera>()->farClipPlane;
        // Without a bloom on the camera this would dereference null, so the probe fits only scenes
        // built like "Level".
        bloomInFrame = bloomEffectOf(*camera)->enabled;
    }
    bool seen = false;
    float farClipInFrame = -1;
    bool bloomInFrame = false;
};

class SettingsLoaderTest : public ::testing::Test {
protected:
    GameFixture fx{[](Runtime& rt) {
                       registerProgressTypes();
                       rt.addScene("Level", 2, buildLevel);
                   },
                   false};

    // The path must name an object that carries a bloom, as the result is dereferenced unchecked.
    ImageEffect& bloomAt(const std::string& path) { return *bloomEffectOf(fx.get(path)); }
};

TEST_F(SettingsLoaderTest, EverySettingIsAppliedAtSceneStart) {
    struct Case {
        // An empty optional means that the key is not written at all, which differs from storing
        // 0.
        std::optional<int> ambient, overlay, bloom;
        float viewDistance;
    };
    // Only 3 switches a setting on; 0, 1, 2, 7 and a missing key all mean off. The row without
    // keys comes first, before any value has been stored that could hide a missing one.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, 0.0f},
        {3, 3, 3, 430.0f},
        {0, 0, 0, 250.5f},
        {1, 2, 7, 1200.0f},
    };
    for (const Case& c : cases) {
        fx.restart(false);
        if (c.ambient) fx.prefs().setInt("AmbientSound", *c.ambient);
        if (c.overlay) fx.prefs().setInt("Overlay", *c.overlay);
        if (c.bloom) fx.prefs().setInt("Bloom", *c.bloom);
        // 0 stands for no key here, and the far plane is then expected to be 0 as well.
        if (c.viewDistance != 0) fx.prefs().setFloat("ViewDistance", c.viewDistance);
        fx.loadNow("Level");
        AudioSource& ambience = *fx.get("Level/Ambience").get<AudioSource>();
        // Started after the load but before the first frame, so the loader's own start-up decides
        // whether it goes on playing.
        ambience.play();  // playing as authored: a setting of off stops it
        fx.frames(1);
        const std::string context = "bloom " + std::to_string(c.bloom.value_or(-1));
        // Comparing an empty optional with 3 gives false, so the row without keys expects silence.
        EXPECT_EQ(ambience.isPlaying(), c.ambient == 3) << context;
        EXPECT_EQ(fx.active("Level/Overlay"), c.overlay == 3) << context;
        EXPECT_EQ(fx.get("Level/Main Camera").get<Camera>()->farClipPlane, c.viewDistance) << context;
        EXPECT_EQ(bloomAt("Level/Main Camera").enabled, c.bloom == 3) << context;
        EXPECT_EQ(bloomAt("Level/MirrorCamera").enabled, c.bloom == 3) << context;
        // Plain get returns the first effect, the colour grading, which must stay on whatever the
        // bloom setting is.
        EXPECT_TRUE(fx.get("Level/Main Camera").get<ImageEffect>()->enabled) << "colour grading is not bloom";
    }
}

TEST_F(SettingsLoaderTest, BloomIsSwitchedAtTheEndOfTheFirstFrameOnly) {
    fx.prefs().setInt("Bloom", 0);
    fx.prefs().setFloat("ViewDistance", 500.0f);
    fx.loadNow("Level");
    // Added before the first frame, so its late call falls between the loader's start and the end
    // of that frame.
    auto& probe = fx.rt().createObject("Probe").add<CameraProbe>();
    fx.frames(1);
    EXPECT_EQ(probe.farClipInFrame, 500.0f) << "the view distance is set before the wait";
    EXPECT_TRUE(probe.bloomInFrame) << "bloom still as authored during the first frame";
    EXPECT_FALSE(bloomAt("Level/Main Camera").enabled);
    fx.prefs().setInt("Bloom", 3);
    // The new value is stored but not applied: the setting is read once per scene load, so a
    // change shows only after loading again.
    fx.frames(5);
    EXPECT_FALSE(bloomAt("Level/Main Camera").enabled) << "applied once, at scene start";
}

TEST_F(SettingsLoaderTest, WiredCameraWinsOverTheTaggedOne) {
    fx.prefs().setFloat("ViewDistance", 300.0f);
    fx.loadNow("Level");
    SceneObject& mirror = fx.get("Level/MirrorCamera");
    // Wired between the load and the first frame, which is early enough because the loader picks
    // its camera when it starts.
    fx.get("Level").get<SettingsLoader>()->mainCamera = mirror.get<Camera>()->ref<Camera>();
    fx.frames(1);
    EXPECT_EQ(mirror.get<Camera>()->farClipPlane, 300.0f);
    // The tagged camera keeps the far plane it was created with.
    EXPECT_EQ(fx.get("Level/Main Camera").get<Camera>()->farClipPlane, 1000.0f);
}

TEST_F(SettingsLoaderTest, SceneWithoutCameraOrWidgetsStartsQuietly) {
    fx.rt().addScene("Bare", 3, [](Runtime& rt) { rt.createObject("Bare").add<SettingsLoader>(); });
    // Both settings are on, so the loader has something to apply but no sound or camera to apply
    // it to.
    fx.prefs().setInt("AmbientSound", 3);
    fx.prefs().setInt("Bloom", 3);
    fx.loadNow("Bare");
    // Two frames, so the part that waits for the end of the first frame has run too.
    fx.frames(2);
    // This log text would show that the loader's routine broke off on a missing object.
    EXPECT_EQ(fx.logCount("routine stopped"), 0u);
}

}  // namespace
}  // namespace th::test
