// Horn on and off.
#include "kit/horn.h"

#include "engine/log.h"
#include "engine/scene_object.h"

namespace th {
namespace {

// Sounds the horn through two sources, a loop and a one-shot release, creating a child object for
// each reference still empty at creation. HornOn and HornOff both stop the other's sound before
// starting their own.
Ref<AudioSource> makeSource(SceneObject& owner, const char* name, const char* clip, bool loop) {
    SceneObject& child = owner.createChild(name);
    auto& source = child.add<AudioSource>();
    source.clip = clip;
    source.loop = loop;
    return source.ref<AudioSource>();
}

}  // namespace

void Horn::onCreate() {
    if (!hornSound) hornSound = makeSource(object(), "HornSound", "horn", true);
    if (!releaseSound) releaseSound = makeSource(object(), "HornRelease", "horn_release", false);
}

void Horn::HornOn() {
    AudioSource* horn = hornSound.get();
    if (!horn) {
        Log::warning("Horn: no horn sound");
        return;
    }
    // A repeated call ends here, so the loop is not restarted.
    if (horn->isPlaying()) return;
    if (AudioSource* release = releaseSound.get()) release->stop();
    horn->play();
}

void Horn::HornOff() {
    if (AudioSource* horn = hornSound.get()) horn->stop();
    if (AudioSource* release = releaseSound.get()) release->play();
}

}  // namespace th
