// Devices in the window shell: a game controller (SDL's virtual controller, plugged in and out
// while the game runs) writing the axes and keys, and sound through OpenAL Soft (its silent
// null device here), including a machine with no audio device at all.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "desktop/audio_player.h"
#include "desktop/desktop_shell.h"
#include "desktop/window_game.h"
#include "desktop/x_server.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/media.h"
#include "engine/runtime.h"

namespace th::test {
namespace {

TEST(WindowController, StickTriggersAndButtonsDriveTheInputAndUnplugReleasesThem) {
    ASSERT_TRUE(testDisplay().ready()) << testDisplay().error();
    std::string error;
    auto shell = desktop::DesktopShell::open({}, &error);
    ASSERT_TRUE(shell) << error;
    Runtime rt(nullptr);
    shell->attach(rt);
    rt.createObject("Camera").add<Camera>();

    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_TRUE(pad);
    rt.frame();  // plugged in while running
    // A virtual controller's triggers span the whole axis: -32768 is released.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_X, 1);
    rt.frame();
    EXPECT_FLOAT_EQ(rt.input().axis("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(rt.input().axis("Vertical"), 1.0f);
    EXPECT_TRUE(rt.input().key("Escape"));  // start pauses
    EXPECT_TRUE(rt.input().key("H"));       // X sounds the horn
    // The left trigger brakes (and reverses).
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_X, 0);
    rt.frame();
    EXPECT_FLOAT_EQ(rt.input().axis("Vertical"), -1.0f);
    EXPECT_FALSE(rt.input().key("H"));

    SDL_JoystickClose(pad);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    rt.frame();
    rt.frame();
    EXPECT_FLOAT_EQ(rt.input().axis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(rt.input().axis("Vertical"), 0.0f);
}

struct SoundScene {
    SoundScene() {
        rt.createObject("Camera").add<Camera>();
        engine = &rt.createObject("Engine").add<AudioSource>();
        engine->clip = "engine";
        engine->loop = true;
        toot = &rt.createObject("Toot").add<AudioSource>();
        toot->clip = "horn_release";  // about a third of a second
    }
    Runtime rt{nullptr};
    AudioSource* engine = nullptr;
    AudioSource* toot = nullptr;
};

TEST(WindowSound, SourcesPlayLoopStopAndOneShotsEnd) {
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    desktop::AudioPlayer audio;
    ASSERT_TRUE(audio.available());
    SoundScene scene;
    audio.update(scene.rt);
    EXPECT_EQ(audio.playingCount(), 0);
    scene.engine->play();
    scene.engine->pitch = 1.8f;
    scene.toot->play();
    audio.update(scene.rt);
    EXPECT_EQ(audio.playingCount(), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    audio.update(scene.rt);
    EXPECT_EQ(audio.playingCount(), 1) << "the loop goes on, the one-shot has ended";
    EXPECT_TRUE(scene.engine->isPlaying());
    EXPECT_FALSE(scene.toot->isPlaying());
    // A replay of a sound already playing starts it again; stop silences it.
    scene.toot->play();
    audio.update(scene.rt);
    EXPECT_EQ(audio.playingCount(), 2);
    scene.engine->stop();
    scene.toot->object().setActive(false);  // an inactive object's sound stops too
    audio.update(scene.rt);
    EXPECT_EQ(audio.playingCount(), 0);
    // Pause (focus lost) holds the loop; resume goes on.
    scene.engine->play();
    audio.update(scene.rt);
    audio.setPaused(true);
    EXPECT_EQ(audio.playingCount(), 0);
    audio.setPaused(false);
    EXPECT_EQ(audio.playingCount(), 1);
}

// The game itself on a machine whose sound cannot open: it plays on, silent, after one warning.
// (A child process: OpenAL reads its driver list once per process.)
TEST(WindowSound, NoAudioDeviceRunsSilentWithOneWarning) {
    ASSERT_TRUE(testDisplay().ready()) << testDisplay().error();
    TempDir dir;
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    const std::string saved = drivers ? drivers : "";
    ::setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    const WindowRun r = runWindowScript(dir, dir.file("store.sqlite"),
                                        {"advance 1", "log count no audio device", "scene", "screenshot {shot}"});
    ::setenv("ALSOFT_DRIVERS", saved.c_str(), 1);
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(r.run.output, "ok\n1\nMenu\nok\nok\n");
    ASSERT_EQ(r.shots.size(), 1u);
    EXPECT_EQ(r.shots[0].width(), 1280);
}

}  // namespace
}  // namespace th::test
