// Noise, filters, envelopes and loop joins for the synthesised sounds.
#include "desktop/sound_synthesis.h"

#include <algorithm>

namespace th::desktop::synth {

// Only the coefficients change here; the past samples in x1_ to y2_ stay, so wind() can retune the
// whistle every 256 samples while it sounds. The centre must lie between 0 and half the sample
// rate and q above 0: alpha is then positive, which keeps the filter stable.
void BandPass::tune(double centre, double q, int sampleRate) {
    const double w = kTwoPi * centre / sampleRate;
    const double alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    b0_ = alpha / a0;
    b2_ = -alpha / a0;
    a1_ = -2 * std::cos(w) / a0;
    a2_ = (1 - alpha) / a0;
}

double BandPass::operator()(double x) {
    const double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

Wave slowEnvelope(Random& random, int samples, int sampleRate, double span, double lo, double hi) {
    Wave out(std::size_t(std::max(samples, 0)));
    double from = uniform(random, lo, hi), to = uniform(random, lo, hi);
    int segmentStart = 0;
    // Each segment lasts half to one and a half spans: a span of 3 s at 22050 Hz gives 33075 to
    // 99225 samples. The floor of 1 keeps the division by length below valid.
    int length = std::max(1, int(uniform(random, 0.5, 1.5) * span * sampleRate));
    for (int i = 0; i < samples; ++i) {
        if (i - segmentStart >= length) {
            segmentStart = i;
            // The old target becomes the new start, so the level never jumps; the cosine is flat
            // at both ends, so its slope does not jump either.
            from = to;
            to = uniform(random, lo, hi);
            length = std::max(1, int(uniform(random, 0.5, 1.5) * span * sampleRate));
        }
        const double t = double(i - segmentStart) / length;
        out[std::size_t(i)] = from + (to - from) * (0.5 - 0.5 * std::cos(t * kTwoPi / 2));
    }
    return out;
}

void addChirp(Wave& wave, int sampleRate, int start, double seconds, double f0, double f1, double amplitude,
              double vibrato) {
    const int n = int(seconds * sampleRate);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const int at = start + i;
        if (at < 0) continue;
        if (at >= int(wave.size())) break;
        const double t = double(i) / n;
        const double f = f0 + (f1 - f0) * t + vibrato * std::sin(kTwoPi * 30.0 * i / sampleRate);
        // The phase is summed step by step because the frequency changes. With sin(f * t) a sweep
        // from 5200 to 3100 Hz would end sounding at 1000 Hz.
        phase += kTwoPi * f / sampleRate;
        const double bump = std::sin(t * kTwoPi / 2);
        wave[std::size_t(at)] += amplitude * bump * bump * std::sin(phase);
    }
}

void addBell(Wave& wave, int sampleRate, int start, double frequency, double seconds, double amplitude, double decay) {
    // Partials of a small bell, each dying faster than the one below it.
    static constexpr double kPartials[][2] = {{1.0, 1.0}, {2.0, 0.35}, {3.01, 0.18}, {4.17, 0.08}};
    const int n = int(seconds * sampleRate);
    for (int i = 0; i < n; ++i) {
        const int at = start + i;
        if (at < 0) continue;
        if (at >= int(wave.size())) break;
        const double t = double(i) / sampleRate;
        const double attack = std::min(1.0, t / 0.004);  // no click at the strike
        double v = 0;
        for (const auto& [ratio, level] : kPartials)
            v += level * std::exp(-t * decay * ratio) * std::sin(kTwoPi * frequency * ratio * t);
        wave[std::size_t(at)] += amplitude * attack * v;
    }
}

// After the cut the last sample is followed by sample 0, which at k = 0 is exactly the old sample
// n - fade, its natural successor. The buffer gets shorter by fade, so callers make it that much
// longer: 31.5 s less 1.5 s leaves 30 s. The clamp to half the buffer keeps the tail that is read
// apart from the head being rewritten.
void crossFadeLoop(Wave& wave, int fade) {
    const int n = int(wave.size());
    fade = std::clamp(fade, 0, n / 2);
    for (int i = 0; i < fade; ++i) {
        const double k = double(i) / fade;
        // Equal power: the level does not dip in the middle of the join.
        const double in = std::sin(k * kTwoPi / 4), out = std::cos(k * kTwoPi / 4);
        wave[std::size_t(i)] = wave[std::size_t(i)] * in + wave[std::size_t(n - fade + i)] * out;
    }
    wave.resize(std::size_t(n - fade));
}

void normalise(Wave& wave, double peak) {
    double loudest = 0;
    for (double v : wave) loudest = std::max(loudest, std::fabs(v));
    // Silence, or an empty buffer, stays as it is; scaling it would divide by zero.
    if (loudest <= 0) return;
    for (double& v : wave) v *= peak / loudest;
}

}  // namespace th::desktop::synth
