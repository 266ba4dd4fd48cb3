// OpenAL voices kept in step with the scene's audio sources.
#include "desktop/audio_player.h"

#include <algorithm>
#include <vector>

#include "desktop/sound_clips.h"
#include "engine/log.h"
#include "engine/media.h"
#include "engine/widgets.h"
#include "engine/runtime.h"

namespace th::desktop {
namespace {

// Keeps one OpenAL source per audio component and brings it into line on each update. The
// constructor opens the device and starts a worker that synthesises the clips; buffer() collects a
// clip's result on first use and caches it. update() then walks the scene, creates, starts, stops
// or deletes voices, and tells components when their one-shots have finished. A null context_
// marks the silent state, in which update() and setPaused() return at once.
Camera* listenerCamera(Runtime& runtime) {
    Camera* first = nullptr;
    for (Camera* camera : runtime.findObjectsOfType<Camera>()) {
        if (camera->object().compareTag("MainCamera")) return camera;
        // Without a camera tagged MainCamera, the first one found serves as the listener.
        if (!first) first = camera;
    }
    return first;
}

}  // namespace

AudioPlayer::AudioPlayer() {
    device_ = alcOpenDevice(nullptr);
    if (!device_) {
        Log::warning("no audio device: the game runs silent");
        return;
    }
    context_ = alcCreateContext(device_, nullptr);
    if (!context_ || !alcMakeContextCurrent(context_)) {
        Log::warning("audio device has no usable context: the game runs silent");
        if (context_) alcDestroyContext(context_);
        context_ = nullptr;
        alcCloseDevice(device_);
        device_ = nullptr;
        return;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // One worker makes every clip in turn, the menu's first.
    auto all = std::make_shared<std::vector<std::promise<std::optional<SoundClip>>>>(soundClipNames().size());
    // Each future is filed under its clip's name before the thread starts, and the worker touches
    // only the shared promises, so the map needs no lock.
    for (std::size_t i = 0; i < all->size(); ++i) synthesising_[soundClipNames()[i]] = (*all)[i].get_future();
    worker_ = std::thread([all] {
        for (std::size_t i = 0; i < all->size(); ++i) (*all)[i].set_value(synthesiseClip(soundClipNames()[i]));
    });
    alGenSources(1, &click_);
    alSourcei(click_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(click_, AL_BUFFER, ALint(buffer("click")));
    alSourcef(click_, AL_GAIN, 0.6f);
    // Presses made before this point count as heard, so they cause no click on the first update.
    pressesHeard_ = Button::pressesSoFar();
}

AudioPlayer::~AudioPlayer() {
    // Waits for the worker to finish its remaining clips; destroying a joinable std::thread would
    // end the program.
    if (worker_.joinable()) worker_.join();
    if (!context_) return;
    // Sources go before buffers, because OpenAL refuses to delete a buffer that is still attached
    // to a source.
    for (auto& [key, voice] : voices_) alDeleteSources(1, &voice.source);
    alDeleteSources(1, &click_);
    for (auto& [name, id] : buffers_)
        if (id) alDeleteBuffers(1, &id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

ALuint AudioPlayer::buffer(const std::string& clip) {
    auto it = buffers_.find(clip);
    if (it != buffers_.end()) return it->second;
    ALuint id = 0;
    std::optional<SoundClip> sound;
    if (auto pending = synthesising_.find(clip); pending != synthesising_.end()) {
        // Blocks until the worker has delivered this clip. A future yields its value once, so its
        // entry is erased and later calls are answered from buffers_.
        sound = pending->second.get();
        synthesising_.erase(pending);
    }
    if (sound) {
        alGenBuffers(1, &id);
        alBufferData(id, AL_FORMAT_MONO16, sound->samples.data(), ALsizei(sound->samples.size() * sizeof(std::int16_t)),
                     kSampleRate);
    } else {
        Log::warning("no sound for the clip " + clip + ": its sources stay silent");
    }
    buffers_[clip] = id;  // a clip without sound is not looked up again
    return id;
}

void AudioPlayer::clickOnPress() {
    const unsigned long long presses = Button::pressesSoFar();
    if (presses == pressesHeard_) return;
    // The count is taken over even while paused, so presses made then do not click after the
    // resume. Several presses between two updates give one click.
    pressesHeard_ = presses;
    if (paused_) return;
    alSourceRewind(click_);
    alSourcePlay(click_);
}

void AudioPlayer::update(Runtime& runtime) {
    if (!context_) return;
    clickOnPress();
    if (Camera* camera = listenerCamera(runtime)) {
        const Transform& t = camera->object().transform();
        const Vec3 p = t.position(), f = t.forward(), u = t.up();
        // The world is left-handed; OpenAL's is right-handed: mirror z.
        alListener3f(AL_POSITION, p.x, p.y, -p.z);
        const ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }
    std::map<const void*, bool> seen;
    runtime.forEachObject([&](SceneObject& object) {
        for (const auto& c : object.components()) {
            auto* source = dynamic_cast<AudioSource*>(c.get());
            if (!source) continue;
            const void* key = source;
            auto it = voices_.find(key);
            // A new component can be allocated at the address of a dead one. The expired owner
            // reveals this, and the old voice is dropped so that the newcomer does not inherit its
            // state.
            if (it != voices_.end() && it->second.owner.expired()) {
                alDeleteSources(1, &it->second.source);
                voices_.erase(it);
                it = voices_.end();
            }
            const bool live = object.activeInHierarchy() && source->isPlaying() && !source->clip.empty();
            if (it == voices_.end()) {
                if (!live) continue;
                Voice voice;
                // This pointer shares the component's ownership count but is stored as a weak_ptr,
                // so the voice can notice the component's end without delaying it.
                voice.owner = std::shared_ptr<const void>(c, c.get());
                alGenSources(1, &voice.source);
                const ALuint sound = buffer(source->clip);
                voice.audible = sound != 0;
                alSourcei(voice.source, AL_BUFFER, ALint(sound));
                voice.plays = source->playCount() - 1;  // so the first frame starts it
                it = voices_.emplace(key, voice).first;
            }
            Voice& voice = it->second;
            seen[key] = true;
            if (!voice.audible) {
                // Nothing to hear: a one-shot ends at once, a loop plays on in silence.
                if (!source->loop && live) source->stop();
                continue;
            }
            ALint state = AL_STOPPED;
            alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
            if (!live) {
                if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(voice.source);
                continue;
            }
            alSourcei(voice.source, AL_LOOPING, source->loop ? AL_TRUE : AL_FALSE);
            alSourcef(voice.source, AL_GAIN, std::max(0.0f, source->volume));
            // OpenAL needs a pitch above zero: 0 becomes 0.1, and 5 becomes 4.
            alSourcef(voice.source, AL_PITCH, std::clamp(source->pitch, 0.1f, 4.0f));
            const bool placed = object.attachedBody() != nullptr;
            alSourcei(voice.source, AL_SOURCE_RELATIVE, placed ? AL_FALSE : AL_TRUE);
            if (placed) {
                const Vec3 p = object.transform().position();
                alSource3f(voice.source, AL_POSITION, p.x, p.y, -p.z);
                // Up to 6 units away the sound keeps its full gain. Beyond that the clamped
                // inverse model, at its default rolloff, gives 6 / distance: half at 12 units, a
                // quarter at 24.
                alSourcef(voice.source, AL_REFERENCE_DISTANCE, 6.0f);
            } else {
                alSource3f(voice.source, AL_POSITION, 0, 0, 0);
            }
            // A changed count means a new play() call, even if the sound is still running. While
            // paused, the rewind leaves the source in the initial state rather than stopped, so a
            // one-shot is not taken for finished and the last branch starts it after the resume.
            if (voice.plays != source->playCount()) {
                voice.plays = source->playCount();
                alSourceRewind(voice.source);
                if (!paused_) alSourcePlay(voice.source);
            } else if (state == AL_STOPPED && !source->loop) {
                source->stop();  // a one-shot sound has finished, as a player hears it
            } else if (state != AL_PLAYING && !paused_) {
                alSourcePlay(voice.source);
            }
        }
    });
    // Voices the walk did not mark have lost their component or its object, so nothing else would
    // release their sources.
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!seen.count(it->first)) {
            alDeleteSources(1, &it->second.source);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

void AudioPlayer::setPaused(bool paused) {
    if (!context_ || paused == paused_) return;
    paused_ = paused;
    for (auto& [key, voice] : voices_) {
        ALint state = AL_STOPPED;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(voice.source);
        if (!paused && state == AL_PAUSED) alSourcePlay(voice.source);
    }
}

// Asks OpenAL for each voice's state; the click source is not in voices_ and so is not counted.
int AudioPlayer::playingCount() const {
    int playing = 0;
    for (const auto& [key, voice] : voices_) {
        ALint state = AL_STOPPED;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) ++playing;
    }
    return playing;
}

}  // namespace th::desktop
