// The truck's engine sound: pitch follows a simulated engine speed through the gears, loudness
// follows the throttle (an engine under load is louder than one rolling or idling).
#pragma once

#include "engine/describe.h"
#include "engine/media.h"

namespace th {

class VehicleController;

class VehicleAudio : public Behaviour {
    TH_BEHAVIOUR(VehicleAudio)
   public:
    static void describe(TypeBuilder<VehicleAudio>& b) {
        b.field("engineSound", &VehicleAudio::engineSound)
            .field("minPitch", &VehicleAudio::minPitch)
            .field("maxPitch", &VehicleAudio::maxPitch)
            .field("gears", &VehicleAudio::gears)
            .field("rpm", &VehicleAudio::rpm)
            .field("gear", &VehicleAudio::gear)
            .field("idleVolume", &VehicleAudio::idleVolume)
            .field("fullVolume", &VehicleAudio::fullVolume)
            .field("load", &VehicleAudio::load)
            .staticField("instance", &VehicleAudio::instance)
            .statics([] { VehicleAudio::instance = {}; });
    }

    // The truck in the scene; the level's finish stops its engine sound through it.
    static Ref<VehicleAudio> instance;

    Ref<AudioSource> engineSound;
    float minPitch = 0.6f;  // at idle
    float maxPitch = 1.9f;  // at the top of a gear
    int gears = 5;
    float rpm = 0;  // read only: 0 idle .. 1 top of the gear
    int gear = 1;   // read only
    float idleVolume = 0.45f;  // off the throttle
    float fullVolume = 1.0f;   // at full throttle
    float load = 0;            // read only: the throttle, smoothed, 0..1

    void onCreate() override;
    void onEnable() override;
    void onStart() override;
    void onUpdate() override;

   private:
    Ref<VehicleController> controller_;  // the truck's controller, found once
};

}  // namespace th
