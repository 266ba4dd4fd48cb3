// Frame time, scaled time and the fixed physics step, kept in integer nanoseconds so that
// deadlines are exact and repeatable.
#pragma once

#include <cstdint>

namespace th {

using Nanos = std::int64_t;

// Every duration turned into nanoseconds is held to +-kMaxDurationSeconds (about three years)
// and a NaN counts as 0, so a wild delay or fuel interval cannot overflow the clock: the game
// clock would need centuries of scaled time to reach the end of its range past such a deadline.
constexpr double kMaxDurationSeconds = 1e8;

constexpr double clampDurationSeconds(double seconds) {
    if (!(seconds == seconds)) return 0;  // NaN
    if (seconds > kMaxDurationSeconds) return kMaxDurationSeconds;
    if (seconds < -kMaxDurationSeconds) return -kMaxDurationSeconds;
    return seconds;
}
constexpr Nanos secondsToNanos(double seconds) {
    seconds = clampDurationSeconds(seconds);
    return Nanos(seconds * 1e9 + (seconds >= 0 ? 0.5 : -0.5));
}
constexpr double nanosToSeconds(Nanos ns) { return double(ns) * 1e-9; }
// Delays written as float seconds: 0.1f is really 0.100000001 s, which would end a wait one
// frame late, so the value is taken to the nearest microsecond first.
constexpr Nanos floatSecondsToNanos(float seconds) {
    const double micros = clampDurationSeconds(double(seconds)) * 1e6;
    return Nanos(micros + (micros >= 0 ? 0.5 : -0.5)) * 1000;
}

class GameClock {
public:
    // Headless: every frame lasts exactly 1/framesPerSecond (the remainder is spread over frames).
    void setFixedFrameRate(int framesPerSecond) { fixedFps_ = framesPerSecond; }
    int fixedFrameRate() const { return fixedFps_; }

    // Starts a frame. realDelta is used only when no fixed frame rate is set; it is clamped.
    void beginFrame(Nanos realDelta = 0);

    float timeScale() const { return timeScale_; }
    // Negative or non-finite values are refused and the old scale kept; a scale above
    // kMaxTimeScale is taken as kMaxTimeScale.
    bool setTimeScale(float scale);
    // A frame's scaled time stays far inside the nanosecond clock, and physics (capped steps per
    // frame) already drops time beyond a few times real speed.
    static constexpr float kMaxTimeScale = 100.0f;

    // Game time stands still while stopped (the application paused, a full-screen ad over the
    // game), as a phone's game does behind another screen: frames go on, but the scaled and the
    // unscaled clocks below (what behaviours, routines, delayed calls and physics steps see) do not
    // move. Real time keeps running for what lives outside the game: the ad networks, toasts.
    void setStopped(bool stopped) { stopped_ = stopped; }
    bool stopped() const { return stopped_; }

    Nanos frameDelta() const { return frameDelta_; }
    Nanos scaledDelta() const { return scaledDelta_; }
    Nanos scaledNow() const { return scaledNow_; }
    Nanos unscaledNow() const { return unscaledNow_; }
    // The frames' own time, stopped or not (simulated headless, the real clock in the window).
    Nanos realDelta() const { return realDelta_; }
    Nanos realNow() const { return realNow_; }
    std::int64_t frameCount() const { return frameCount_; }

    Nanos fixedStep() const { return fixedStep_; }
    void setFixedStep(Nanos step) { if (step > 0) fixedStep_ = step; }
    // How many fixed steps this frame runs, given the scaled time added; capped so a long frame
    // cannot spiral (the excess is dropped).
    int takeFixedSteps();
    static constexpr int kMaxStepsPerFrame = 8;

private:
    int fixedFps_ = 60;
    float timeScale_ = 1.0f;
    bool stopped_ = false;
    Nanos realDelta_ = 0;
    Nanos realNow_ = 0;
    Nanos frameDelta_ = 0;
    Nanos scaledDelta_ = 0;
    Nanos scaledNow_ = 0;
    Nanos unscaledNow_ = 0;
    std::int64_t frameCount_ = 0;
    Nanos fixedStep_ = 20'000'000;
    Nanos fixedAccumulator_ = 0;
    // Fraction of a nanosecond of scaled time carried between frames, in 1/1e6 ns.
    double scaledCarry_ = 0;
};

}  // namespace th
