// Frame time, scaled time and the fixed-step count of each frame.
#include "engine/game_clock.h"

#include <algorithm>
#include <cmath>

namespace th {

void GameClock::beginFrame(Nanos realDelta) {
    Nanos delta;
    if (fixedFps_ > 0) {
        // Frame k ends at k * 1e9 / fps, so sixty frames are exactly one second.
        const Nanos end = (frameCount_ + 1) * 1'000'000'000 / fixedFps_;
        const Nanos start = frameCount_ * 1'000'000'000 / fixedFps_;
        delta = end - start;
    } else {
        delta = std::clamp<Nanos>(realDelta, 0, 100'000'000);
    }
    ++frameCount_;
    realDelta_ = delta;
    realNow_ += delta;
    if (stopped_) delta = 0;
    frameDelta_ = delta;
    unscaledNow_ += delta;
    const double scaled = double(delta) * double(timeScale_) + scaledCarry_;
    scaledDelta_ = Nanos(std::floor(scaled));
    scaledCarry_ = scaled - double(scaledDelta_);
    scaledNow_ += scaledDelta_;
    fixedAccumulator_ += scaledDelta_;
}

bool GameClock::setTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0) return false;
    timeScale_ = std::min(scale, kMaxTimeScale);
    return true;
}

int GameClock::takeFixedSteps() {
    int steps = 0;
    while (fixedAccumulator_ >= fixedStep_ && steps < kMaxStepsPerFrame) {
        fixedAccumulator_ -= fixedStep_;
        ++steps;
    }
    if (steps == kMaxStepsPerFrame && fixedAccumulator_ >= fixedStep_) fixedAccumulator_ %= fixedStep_;
    return steps;
}

}  // namespace th
