// The "MM:SS" text of a stored best time, and when a run beats it.
#pragma once

#include <cmath>
#include <string>

namespace th {

// Whole minutes and whole seconds, each with a leading "0" below 10 ("00:05", "12:30").
inline std::string bestTimeText(float minutes, float seconds) {
    auto part = [](float value) {
        const long whole = long(std::floor(value));
        return (value < 10 ? "0" : "") + std::to_string(whole);
    };
    return part(minutes) + ":" + part(seconds);
}

// A run beats a stored time when it has fewer whole minutes, or the same minutes and fewer
// whole seconds; an equal time does not.
inline bool beatsBestTime(float storedMinutes, float storedSeconds, float minutes, float seconds) {
    return storedMinutes > minutes || (storedMinutes == minutes && storedSeconds > seconds);
}

}  // namespace th
