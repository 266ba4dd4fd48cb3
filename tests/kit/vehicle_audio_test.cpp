// Vehicle audio: one registered instance, the engine sound started in levels only, its pitch
// following the engine through the gears, its loudness the throttle, and a stop (the finish)
// that stays.
#include "kit/vehicle_audio.h"

#include <gtest/gtest.h>

#include "kit_scene.h"

namespace th::test {
namespace {

// Takes one truck through rest, full throttle, lifting off, a stop and destruction, reading the
// engine source's pitch and volume against the limits held by VehicleAudio. The phases share one
// scene, so each starts from the state the last one left. The static instance must be empty again
// once the truck is gone.
TEST(VehicleAudioTest, PitchFollowsTheEngineAndAStopStays) {
    GameFixture fx(driveScene({.name = "MainLevel"}));
    fx.frames(1);
    VehicleAudio* audio = VehicleAudio::instance.get();
    ASSERT_NE(audio, nullptr);
    AudioSource* engine = audio->engineSound.get();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->isPlaying());
    fx.seconds(0.5);
    EXPECT_NEAR(engine->pitch, audio->minPitch, 0.05f);
    EXPECT_NEAR(engine->volume, audio->idleVolume, 0.01f);

    auto& truck = truckOf(fx);
    truck.Move(1, 0, 0);
    fx.seconds(0.5);
    EXPECT_NEAR(engine->volume, audio->fullVolume, 0.02f) << "full throttle is loud";
    float highest = 0;
    int topGear = 1;
    // Samples every 0.1 s for four seconds and keeps the peaks, since a single reading at the end
    // could fall just after a gear change.
    for (int i = 0; i < 40; ++i) {
        fx.seconds(0.1);
        highest = std::max(highest, engine->pitch);
        topGear = std::max(topGear, audio->gear);
    }
    EXPECT_GT(highest, audio->minPitch + 0.5f * (audio->maxPitch - audio->minPitch));
    EXPECT_LE(highest, audio->maxPitch);
    EXPECT_GE(topGear, 3);
    truck.Move(0, 0, 0);
    fx.seconds(0.5);
    EXPECT_NEAR(engine->volume, audio->idleVolume, 0.02f) << "off the throttle it quietens";
    EXPECT_GT(engine->pitch, audio->minPitch) << "the revs fall more slowly than the load";

    // The source is stopped directly while the truck lives on; a further second of updates must
    // not start it again.
    engine->stop();
    fx.seconds(1);
    EXPECT_FALSE(engine->isPlaying());

    truck.object().destroy();
    fx.frames(1);
    EXPECT_TRUE(VehicleAudio::instance.empty());
}

TEST(VehicleAudioTest, SilentOnTheGarageStand) {
    GameFixture fx(driveScene({.name = "Menu"}));
    fx.frames(2);
    ASSERT_NE(VehicleAudio::instance.get(), nullptr);
    EXPECT_FALSE(VehicleAudio::instance->engineSound->isPlaying());
}

}  // namespace
}  // namespace th::test
