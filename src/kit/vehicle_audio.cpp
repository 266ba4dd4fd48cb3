// Engine sound start and pitch.
#include "kit/vehicle_audio.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"
#include "kit/scene_rules.h"
#include "kit/vehicle_controller.h"

namespace th {

using namespace kit;

Ref<VehicleAudio> VehicleAudio::instance;

void VehicleAudio::onCreate() { instance = ref<VehicleAudio>(); }
void VehicleAudio::onEnable() { instance = ref<VehicleAudio>(); }

void VehicleAudio::onStart() {
    // Started once: whoever stops it (the finish) keeps it stopped.
    AudioSource* source = engineSound.get();
    if (source && !source->isPlaying() && !isShowroomScene(runtime().sceneName())) source->play();
}

void VehicleAudio::onUpdate() {
    if (controller_.empty())
        if (auto* found = object().get<VehicleController>()) controller_ = found->ref<VehicleController>();
    const VehicleController* controller = controller_.get();
    AudioSource* source = engineSound.get();
    if (!controller || !source) return;
    const float top = std::max(controller->topSpeed, 1.0f);
    const int count = std::max(gears, 1);
    // Equal speed bands per gear; within a band the engine runs from 30 % to full revs.
    const float share =
        std::clamp(std::fabs(controller->forwardSpeedKmh()) / top, 0.0f, 0.999f) * float(count);
    gear = int(share) + 1;
    float target = 0.3f + 0.7f * (share - std::floor(share));
    if (controller->speedKmh < 1.0f) target = std::fabs(controller->motorInput) > 0.01f ? 0.35f : 0.0f;
    const float follow = std::clamp(deltaTime() * 8.0f, 0.0f, 1.0f);
    rpm += (target - rpm) * follow;
    source->pitch = minPitch + (maxPitch - minPitch) * rpm;
    // The load follows the pedal a little faster than the revs: a blip is heard at once.
    const float pedal = std::clamp(std::fabs(controller->motorInput), 0.0f, 1.0f);
    load += (pedal - load) * std::clamp(deltaTime() * 12.0f, 0.0f, 1.0f);
    source->volume = idleVolume + (fullVolume - idleVolume) * load;
}

}  // namespace th
