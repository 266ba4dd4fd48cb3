// Building blocks for the synthesised sounds: noise, simple filters, slow random envelopes and
// the cross-fade that lets a long buffer loop without a click. Every generator takes its own
// seeded random source, so a clip is the same on every start.
#pragma once

#include <cmath>
#include <random>
#include <vector>

namespace th::desktop::synth {

inline constexpr double kTwoPi = 6.283185307179586;

using Wave = std::vector<double>;
using Random = std::mt19937;

// White noise in [-1, 1): a small xorshift generator, many times cheaper per sample than the
// standard distributions, which matters for loops of half a million samples.
class Noise {
public:
    explicit Noise(unsigned seed) : state_(seed * 2654435761u + 1u) {}
    double operator()() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return double(state_) / 2147483648.0 - 1.0;
    }

private:
    unsigned state_;
};

// Uniform in [lo, hi).
inline double uniform(Random& random, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }

// A two-pole resonant band-pass (the RBJ cookbook's constant-peak form).
class BandPass {
public:
    BandPass(double centre, double q, int sampleRate) { tune(centre, q, sampleRate); }
    void tune(double centre, double q, int sampleRate);
    double operator()(double x);

private:
    double b0_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// One-pole low-pass; cut-off in Hz.
class LowPass {
public:
    LowPass(double cutoff, int sampleRate) : k_(1.0 - std::exp(-kTwoPi * cutoff / sampleRate)) {}
    double operator()(double x) { return y_ += (x - y_) * k_; }

private:
    double k_, y_ = 0;
};

// A level that drifts between random targets, one every span seconds on average, eased with a
// cosine: gusts of wind, a chorus that swells and fades. Values lie in [lo, hi].
Wave slowEnvelope(Random& random, int samples, int sampleRate, double span, double lo, double hi);

// Adds a sine sweep from f0 to f1 Hz starting at sample start, lasting seconds, shaped by a
// smooth bump (rise and fall) with the given peak amplitude; vibrato in Hz depth at 30 Hz.
void addChirp(Wave& wave, int sampleRate, int start, double seconds, double f0, double f1, double amplitude,
              double vibrato = 0);

// A struck tone: fundamental plus a few bell-like partials, decaying exponentially.
void addBell(Wave& wave, int sampleRate, int start, double frequency, double seconds, double amplitude, double decay);

// Makes the buffer loop seamlessly: its last fade samples are blended into its start, then cut.
void crossFadeLoop(Wave& wave, int fade);

// Scales the buffer so that its loudest sample is peak.
void normalise(Wave& wave, double peak);

}  // namespace th::desktop::synth
