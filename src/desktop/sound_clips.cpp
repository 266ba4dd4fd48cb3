// Recipes of the synthesised game sounds: ambience beds of shaped noise with birds or crickets
// at random times, an engine whose firing pulses vary from stroke to stroke, bells for the
// pick-up, refuel and finish, and short interface sounds.
#include "desktop/sound_clips.h"

#include <algorithm>
#include <cmath>

#include "desktop/sound_synthesis.h"

namespace th::desktop {
namespace {

using namespace synth;

constexpr int kRate = kSampleRate;

std::vector<std::int16_t> toSamples(const Wave& wave, double gain) {
    std::vector<std::int16_t> out(wave.size());
    for (std::size_t i = 0; i < wave.size(); ++i)
        out[i] = std::int16_t(std::clamp(wave[i] * gain, -1.0, 1.0) * 32000.0);
    return out;
}

int samplesOf(double seconds) { return int(seconds * kRate); }

// Wind: low-passed noise whose level follows slow gusts, and a faint whistle whose pitch drifts.
Wave wind(Random& random, int n, double gustSpan) {
    Wave w(std::size_t(n), 0.0);
    const Wave gusts = slowEnvelope(random, n, kRate, gustSpan, 0.25, 1.0);
    const Wave whistleLevel = slowEnvelope(random, n, kRate, gustSpan * 1.5, 0.0, 0.3);
    const Wave whistlePitch = slowEnvelope(random, n, kRate, gustSpan * 2, 500, 900);
    LowPass first(420, kRate), second(420, kRate);
    BandPass whistle(700, 7, kRate);
    Noise noise{unsigned(random())};
    for (int i = 0; i < n; ++i) {
        if (i % 256 == 0) whistle.tune(whistlePitch[std::size_t(i)], 7, kRate);
        const double white = noise() * 1.7;
        const double body = second(first(white)) * 4.0;
        w[std::size_t(i)] = gusts[std::size_t(i)] * body + whistleLevel[std::size_t(i)] * whistle(white) * 0.6;
    }
    return w;
}

// One bird call at sample start, of one of three kinds, at a distance given by amplitude.
// Every call sits above 2.5 kHz, clear of the pick-up's bell.
void addBirdCall(Wave& w, Random& random, int start, double amplitude) {
    const int kind = int(uniform(random, 0, 3));
    int at = start;
    if (kind == 0) {  // a warble of short notes
        const int notes = int(uniform(random, 4, 9));
        for (int i = 0; i < notes; ++i) {
            const double f = uniform(random, 3200, 4800), length = uniform(random, 0.05, 0.09);
            addChirp(w, kRate, at, length, f, f + uniform(random, -600, 600), amplitude * uniform(random, 0.6, 1.0));
            at += samplesOf(length + uniform(random, 0.02, 0.04));
        }
    } else if (kind == 1) {  // two long whistles
        for (int i = 0; i < 2; ++i) {
            const double f = uniform(random, 2600, 3400), length = uniform(random, 0.25, 0.4);
            addChirp(w, kRate, at, length, f, f + uniform(random, -400, 500), amplitude, 40);
            at += samplesOf(length + uniform(random, 0.08, 0.2));
        }
    } else {  // "tee-cha" pairs
        const int pairs = int(uniform(random, 2, 5));
        for (int i = 0; i < pairs; ++i) {
            addChirp(w, kRate, at, 0.08, 5200, 3100, amplitude);
            addChirp(w, kRate, at + samplesOf(0.1), 0.06, 3000, 2900, amplitude * 0.8);
            at += samplesOf(uniform(random, 0.22, 0.3));
        }
    }
}

// Crickets: a distant chorus that swells and fades, and a few near ones, each singing in bouts
// of chirps (three to five pulses on its own carrier) with uneven gaps.
void addCrickets(Wave& w, Random& random) {
    const int n = int(w.size());
    const Wave chorusLevel = slowEnvelope(random, n, kRate, 5.0, 0.15, 0.5);
    BandPass chorus(4400, 6, kRate);
    Noise noise{unsigned(random())};
    for (int i = 0; i < n; ++i) w[std::size_t(i)] += chorus(noise() * 1.7) * chorusLevel[std::size_t(i)] * 0.12;

    for (int cricket = 0; cricket < 4; ++cricket) {
        const double carrier = uniform(random, 4000, 5000), interval = uniform(random, 0.5, 0.9);
        const double amplitude = uniform(random, 0.025, 0.06);
        double t = uniform(random, 0, 2);
        double boutEnd = t + uniform(random, 3, 8);
        while (t < double(n) / kRate) {
            if (t > boutEnd) {  // a rest, then a new bout
                t += uniform(random, 1, 4);
                boutEnd = t + uniform(random, 3, 8);
                continue;
            }
            const int pulses = int(uniform(random, 3, 6));
            for (int p = 0; p < pulses; ++p)
                addChirp(w, kRate, samplesOf(t + p * 0.03), 0.014, carrier, carrier - 150, amplitude);
            t += interval * uniform(random, 0.75, 1.3);
        }
    }
}

Wave ambience(unsigned seed, bool birds, bool crickets) {
    Random random(seed);
    const double seconds = 30, fadeSeconds = 1.5;
    const int n = samplesOf(seconds + fadeSeconds);
    Wave w = wind(random, n, 3.0);
    normalise(w, crickets ? 0.35 : 0.45);
    if (birds) {
        // Calls arrive at random, about one every two seconds, some near and some far.
        std::exponential_distribution<double> gap(1.0 / 1.9);
        for (double t = gap(random); t < seconds; t += gap(random) + 0.4)
            addBirdCall(w, random, samplesOf(t), uniform(random, 0.06, 0.2));
    }
    if (crickets) addCrickets(w, random);
    crossFadeLoop(w, samplesOf(fadeSeconds));
    normalise(w, 0.8);
    return w;
}

// The engine at idle, 55 firing strokes a second (the source's pitch raises it): each stroke's
// strength and shape vary a little, over a rumble of low noise. The loop holds a whole number of
// strokes, so the join keeps the rhythm.
Wave engine() {
    Random random(11);
    const double base = 55.0, seconds = 4.0, fadeSeconds = 0.25;
    const int n = samplesOf(seconds + fadeSeconds);
    Wave w(std::size_t(n), 0.0);
    const double period = kRate / base;
    for (int k = 0; double(k) * period < n; ++k) {
        const int start = int(std::lround(k * period));
        const double strength = uniform(random, 0.8, 1.15), sharpness = uniform(random, 5.0, 7.5);
        for (int i = 0; i < int(period) && start + i < n; ++i) {
            const double p = double(i) / period;
            w[std::size_t(start + i)] += strength * (std::exp(-p * sharpness) - 0.17);
        }
    }
    LowPass smooth(900, kRate), rumble(160, kRate);
    Noise noise{unsigned(random())};
    for (double& v : w) v = smooth(v) + rumble(noise() * 1.7) * 1.2;
    crossFadeLoop(w, samplesOf(fadeSeconds));
    return w;
}

Wave hornLoop() {
    const double a = 370.0, b = 466.0;  // two tones a major third apart
    const int n = kRate / 2;             // 0.5 s holds whole periods of both
    Wave w(std::size_t(n), 0.0);
    LowPass soften(2500, kRate);
    for (int pass = 0; pass < 2; ++pass)  // the second pass starts with the filter settled
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / kRate;
            auto square = [&](double f) { return std::sin(kTwoPi * f * t) > 0 ? 1.0 : -1.0; };
            w[std::size_t(i)] = soften(0.5 * square(a) + 0.5 * square(b));
        }
    return w;
}

Wave decayingTone(double frequency, double seconds, double decay) {
    Wave w(std::size_t(samplesOf(seconds)));
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        w[i] = std::sin(kTwoPi * frequency * t) * std::exp(-t * decay);
    }
    return w;
}

// Bells struck one after another: {start seconds, frequency}.
Wave bells(std::initializer_list<std::pair<double, double>> notes, double seconds, double decay) {
    Wave w(std::size_t(samplesOf(seconds)), 0.0);
    for (const auto& [at, frequency] : notes) addBell(w, kRate, samplesOf(at), frequency, seconds - at, 1.0, decay);
    normalise(w, 1.0);
    return w;
}

// Two falling notes and a long low one that sags: the run is over.
Wave failSound() {
    Wave w(std::size_t(samplesOf(1.3)), 0.0);
    const double notes[][3] = {{0.0, 392, 370}, {0.22, 349, 330}, {0.44, 294, 262}};
    for (const auto& note : notes) {
        const double length = note[0] > 0.4 ? 0.8 : 0.2;
        for (double harmonic : {1.0, 2.0, 3.0})
            addChirp(w, kRate, samplesOf(note[0]), length, note[1] * harmonic, note[2] * harmonic, 0.5 / harmonic,
                     note[0] > 0.4 ? 4 : 0);
    }
    normalise(w, 1.0);
    return w;
}

// A short tick: a burst of bright noise and a small knock, both gone in 30 ms.
Wave click() {
    Noise noise(5);
    Wave w(std::size_t(samplesOf(0.04)));
    double previous = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        const double white = noise(), bright = white - previous;
        previous = white;
        w[i] = bright * 0.25 * std::exp(-t * 350) + std::sin(kTwoPi * 1150 * t) * std::exp(-t * 180);
    }
    normalise(w, 1.0);
    return w;
}

}  // namespace

std::optional<SoundClip> synthesiseClip(const std::string& name) {
    if (name == "engine") return SoundClip{toSamples(engine(), 0.55), true};
    if (name == "horn") return SoundClip{toSamples(hornLoop(), 0.35), true};
    if (name == "horn_release") return SoundClip{toSamples(decayingTone(420, 0.35, 12), 0.4), false};
    if (name == "alarm") return SoundClip{toSamples(bells({{0, 523.3}, {0.09, 659.3}, {0.18, 784.0}}, 0.9, 4.5), 0.4), false};
    if (name == "menu_ambience") return SoundClip{toSamples(ambience(7, false, false), 1.0), true};
    if (name == "level_ambience") return SoundClip{toSamples(ambience(8, true, false), 1.0), true};
    if (name == "night_ambience") return SoundClip{toSamples(ambience(9, false, true), 1.0), true};
    if (name == "pickup") return SoundClip{toSamples(bells({{0, 1318.5}, {0.07, 1760.0}}, 0.45, 7), 0.85), false};
    if (name == "level_complete")
        return SoundClip{toSamples(bells({{0, 523.3}, {0.15, 659.3}, {0.3, 784.0}, {0.45, 1046.5}}, 1.8, 2.5), 0.45), false};
    if (name == "level_fail") return SoundClip{toSamples(failSound(), 0.4), false};
    if (name == "click") return SoundClip{toSamples(click(), 0.3), false};
    return std::nullopt;
}

const std::vector<std::string>& soundClipNames() {
    static const std::vector<std::string> names{"click",        "menu_ambience", "engine",         "horn",
                                                "horn_release", "pickup",        "alarm",          "level_complete",
                                                "level_fail",   "level_ambience", "night_ambience"};
    return names;
}

}  // namespace th::desktop
