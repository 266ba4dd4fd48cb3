// Plays every engine audio source through OpenAL Soft: one AL source per AudioSource, started,
// restarted (a new play() call) and stopped as the component says, with its loop flag, pitch
// and volume each frame. Sources carried by a moving body (the truck) sound from its position
// relative to the listener at the camera; the others play flat. A clip name the game has no
// sound for stays silent, with one warning line. Every button press of the interface sounds a
// short click. With no audio device the game runs silent after one warning line.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "desktop/sound_clips.h"
#include "engine/math.h"

namespace th {
class Runtime;
class AudioSource;
}

namespace th::desktop {

class AudioPlayer {
public:
    AudioPlayer();
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    bool available() const { return context_ != nullptr; }
    // Brings the AL sources in line with the scene's audio sources; listener at the camera.
    void update(Runtime& runtime);
    // Pauses or resumes everything (focus lost, application pause).
    void setPaused(bool paused);
    // What plays now: AL sources in the playing state (for tests).
    int playingCount() const;

private:
    struct Voice {
        std::weak_ptr<const void> owner;  // the AudioSource; the voice goes when it does
        ALuint source = 0;
        int plays = 0;
        bool audible = true;  // false when the clip has no sound
    };
    // The clip's buffer, made on first use; 0 (silence) for a clip the game has no sound for.
    ALuint buffer(const std::string& clip);
    void clickOnPress();

    // The clips, synthesised on a worker from the start so that no frame spends tens of
    // milliseconds on a long loop; a clip asked for before it is ready is waited for once.
    std::map<std::string, std::future<std::optional<SoundClip>>> synthesising_;
    std::thread worker_;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::map<std::string, ALuint> buffers_;
    std::map<const void*, Voice> voices_;
    bool paused_ = false;
    ALuint click_ = 0;                  // a flat source for the interface's button clicks
    unsigned long long pressesHeard_ = 0;
};

}  // namespace th::desktop
