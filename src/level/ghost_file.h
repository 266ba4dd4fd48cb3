// The ghost of a best run: the truck's pose and wheel states at every physics step, and the
// small versioned binary file it is kept in (one per level and truck, beside the store).
//
// File layout, little-endian: "THGHOST\0", then u32 version, level, truck, wheel count, step in
// microseconds, run time in milliseconds, frame count; then each frame as f32 position (3),
// rotation (4), and per wheel spin, steering and suspension; then the CRC-32 of all before it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace th {

struct GhostWheel {
    float spin = 0;        // rotation about the axle, radians
    float steer = 0;       // steering angle, radians
    float suspension = 0;  // suspension length, metres
};

inline constexpr int kGhostMaxWheels = 8;

// A frame's wheel states, held inside the frame (no more than a file can hold): recording a
// physics step or reading a frame from a file allocates nothing.
class GhostWheels {
public:
    GhostWheels() = default;
    GhostWheels(std::initializer_list<GhostWheel> wheels) {
        for (const GhostWheel& wheel : wheels) push_back(wheel);
    }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Wheels past kGhostMaxWheels are not kept.
    void resize(std::size_t n) {
        n = std::min(n, wheels_.size());
        for (std::size_t i = count_; i < n; ++i) wheels_[i] = {};
        count_ = std::uint8_t(n);
    }
    void push_back(const GhostWheel& wheel) {
        if (count_ < wheels_.size()) wheels_[count_++] = wheel;
    }
    void clear() { count_ = 0; }
    GhostWheel& operator[](std::size_t i) { return wheels_[i]; }
    const GhostWheel& operator[](std::size_t i) const { return wheels_[i]; }
    GhostWheel* begin() { return wheels_.data(); }
    GhostWheel* end() { return wheels_.data() + count_; }
    const GhostWheel* begin() const { return wheels_.data(); }
    const GhostWheel* end() const { return wheels_.data() + count_; }

private:
    std::array<GhostWheel, kGhostMaxWheels> wheels_{};
    std::uint8_t count_ = 0;
};

struct GhostFrame {
    Vec3 position;
    Quat rotation;
    GhostWheels wheels;
};

struct GhostRun {
    int level = 0;
    int truck = 0;
    int wheelCount = 4;
    std::uint32_t stepMicros = 20000;  // the physics step the frames were taken at
    std::uint32_t runMillis = 0;       // the run's time from the start to the finish
    std::vector<GhostFrame> frames;

    // The pose at `seconds` after the start, between the two frames around it (clamped to the
    // first and last frames).
    GhostFrame poseAt(double seconds) const;
    // The same into `pose`.
    void poseAt(double seconds, GhostFrame& pose) const;
};

inline constexpr std::uint32_t kGhostVersion = 1;
// Half an hour of 50 steps a second: longer than any run the game lets finish.
inline constexpr std::uint32_t kGhostMaxFrames = 90000;
inline constexpr std::size_t kGhostMaxBytes = 48 + std::size_t(kGhostMaxFrames) * (28 + kGhostMaxWheels * 12);

std::string encodeGhost(const GhostRun& run);
// The run in `bytes`, or nothing with `why` set: a short, foreign, damaged (checksum), wrong
// version or out-of-bounds file is refused whole.
std::optional<GhostRun> decodeGhost(std::string_view bytes, std::string* why);
// The same checks, and the run without its frames (for a comparison of run times, which need
// not build the frames of the stored run).
std::optional<GhostRun> checkGhost(std::string_view bytes, std::string* why);

std::uint32_t crc32(std::string_view bytes);

}  // namespace th
