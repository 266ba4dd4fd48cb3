// The game's sounds, synthesised at start: mono 16-bit samples at 22050 Hz. Loops are long
// (seconds, with events at random times) and cross-faded, so they join without a click and
// without a rhythm the ear would catch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace th::desktop {

inline constexpr int kSampleRate = 22050;

struct SoundClip {
    std::vector<std::int16_t> samples;
    bool loopable = false;
};

// The clip for a name, or nothing for a name the game has no sound for (the source then stays
// silent). Names: "engine", "horn", "horn_release", "alarm" (refuel and finish bell),
// "menu_ambience" (wind), "level_ambience" (wind and birds), "night_ambience" (wind and
// crickets), "pickup", "level_complete", "level_fail", "click" (an interface button).
std::optional<SoundClip> synthesiseClip(const std::string& name);

// Every name synthesiseClip has a sound for, the ones a player hears first first.
const std::vector<std::string>& soundClipNames();

}  // namespace th::desktop
