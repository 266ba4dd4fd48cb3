// The game's sounds, synthesised at start: mono 16-bit samples at 22050 Hz. Loops are made to
// join without a click.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace th::desktop {

inline constexpr int kSampleRate = 22050;

struct SoundClip {
    std::vector<std::int16_t> samples;
    bool loopable = false;
};

// The clip for a name: "engine", "horn", "horn_release", "alarm", "menu_ambience", "pickup";
// any other name gets a short neutral chime, so a new sound is heard before it is designed.
SoundClip synthesiseClip(const std::string& name);

}  // namespace th::desktop
