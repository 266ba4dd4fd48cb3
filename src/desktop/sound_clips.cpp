// Synthesised game sounds: engine, horn, release, alarm, ambience, pick-up, and a default chime.
#include "desktop/sound_clips.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace th::desktop {
namespace {

constexpr double kTwoPi = 6.283185307179586;

std::vector<std::int16_t> toSamples(const std::vector<double>& wave, double gain) {
    std::vector<std::int16_t> out(wave.size());
    for (std::size_t i = 0; i < wave.size(); ++i) out[i] = std::int16_t(std::clamp(wave[i] * gain, -1.0, 1.0) * 32000.0);
    return out;
}

// A loop of whole periods of the base frequency, so it repeats seamlessly.
std::vector<double> engineLoop() {
    const double base = 55.0;  // firing rate at idle; the source's pitch raises it
    const int periods = 22;
    const int n = int(std::lround(kSampleRate * periods / base));
    std::vector<double> w(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kSampleRate;
        const double p = std::fmod(t * base, 1.0);
        const double pulse = std::exp(-p * 6.0);  // a firing pulse each period
        w[std::size_t(i)] = 0.6 * pulse + 0.25 * std::sin(kTwoPi * base * 2 * t) + 0.15 * std::sin(kTwoPi * base * 3 * t);
    }
    return w;
}

std::vector<double> hornLoop() {
    const double a = 370.0, b = 466.0;  // two tones a major third apart
    const int n = kSampleRate / 2;       // 0.5 s holds whole periods of both
    std::vector<double> w(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kSampleRate;
        auto square = [&](double f) { return std::sin(kTwoPi * f * t) > 0 ? 1.0 : -1.0; };
        w[std::size_t(i)] = 0.5 * square(a) + 0.5 * square(b);
    }
    return w;
}

std::vector<double> decayingTone(double frequency, double seconds, double decay) {
    const int n = int(kSampleRate * seconds);
    std::vector<double> w(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kSampleRate;
        w[std::size_t(i)] = std::sin(kTwoPi * frequency * t) * std::exp(-t * decay);
    }
    return w;
}

std::vector<double> alarm() {
    const int n = int(kSampleRate * 0.6);
    std::vector<double> w(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / kSampleRate;
        const double f = t < 0.3 ? 880.0 : 660.0;
        w[std::size_t(i)] = std::sin(kTwoPi * f * t) * (std::fmod(t, 0.3) < 0.25 ? 1.0 : 0.0);
    }
    return w;
}

// Soft wind: filtered noise whose level swells slowly; the ends are cross-faded for the loop.
std::vector<double> ambience() {
    const int n = kSampleRate * 4;
    std::vector<double> w(static_cast<std::size_t>(n));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1, 1);
    double low = 0;
    for (int i = 0; i < n; ++i) {
        low += (noise(random) - low) * 0.02;
        const double t = double(i) / n;
        w[std::size_t(i)] = low * (0.6 + 0.4 * std::sin(kTwoPi * t));
    }
    const int fade = kSampleRate / 4;
    for (int i = 0; i < fade; ++i) {
        const double k = double(i) / fade;
        w[std::size_t(i)] = w[std::size_t(i)] * k + w[std::size_t(n - fade + i)] * (1 - k);
    }
    w.resize(std::size_t(n - fade));
    return w;
}

}  // namespace

SoundClip synthesiseClip(const std::string& name) {
    if (name == "engine") return {toSamples(engineLoop(), 0.6), true};
    if (name == "horn") return {toSamples(hornLoop(), 0.35), true};
    if (name == "horn_release") return {toSamples(decayingTone(420, 0.35, 12), 0.4), false};
    if (name == "alarm") return {toSamples(alarm(), 0.4), false};
    if (name == "menu_ambience") return {toSamples(ambience(), 3.0), true};
    if (name == "pickup") return {toSamples(decayingTone(1320, 0.25, 14), 0.5), false};
    return {toSamples(decayingTone(660, 0.3, 10), 0.4), false};
}

}  // namespace th::desktop
