// Audio source, camera, image effect and light: state the desktop build renders or plays and
// headless runs only keep.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/widgets.h"

namespace th {

class AudioSource : public Component {
    TH_COMPONENT(AudioSource)
public:
    std::string clip;
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool playOnAwake = false;  // starts playing each time its object becomes active

    void play() { playing_ = true; ++plays_; }
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    // How many times play() was called: lets tests see a replay of a sound already playing.
    int playCount() const { return plays_; }
    std::string stateReading() const override;
    void engineActivate() override {
        if (playOnAwake) play();
    }

private:
    bool playing_ = false;
    int plays_ = 0;
};

class Camera : public Component {
    TH_COMPONENT(Camera)
public:
    float farClipPlane = 1000.0f;
    float fieldOfView = 60.0f;
    std::string stateReading() const override;
};

// A post-processing effect on a camera (bloom, colour grading).
class ImageEffect : public Component {
    TH_COMPONENT(ImageEffect)
public:
    std::string effect = "Bloom";
    bool enabled = true;
    std::string stateReading() const override;
};

class Light : public Component {
    TH_COMPONENT(Light)
public:
    // Directional lights shine along the object's forward axis (the sun); point lights all round
    // within range (lamps); spot lights along forward within a cone (headlights).
    enum class Kind { Directional, Point, Spot };
    Kind kind = Kind::Directional;
    float range = 20.0f;       // metres, point and spot lights
    float spotAngle = 50.0f;   // full cone angle in degrees, spot lights
    bool enabled = true;
    float intensity = 1.0f;
    Color color;
    std::string stateReading() const override;
};

}  // namespace th
