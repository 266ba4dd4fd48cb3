// The values the store writer child writes for one frame, shared with the crash test that checks them.
#pragma once

#include <string>

#include "engine/prefs_store.h"

namespace th::test {

constexpr int kFrameInts = 20;
constexpr int kFrameFloats = 5;
constexpr int kFrameStrings = 3;
// "Frame" plus the derived keys.
constexpr int kFrameKeys = 1 + kFrameInts + kFrameFloats + kFrameStrings;

// Built by appending: g++ 12 warns falsely (-Wrestrict) about literal + std::string here.
inline std::string frameKey(char prefix, int index) {
    std::string key(1, prefix);
    key += std::to_string(index);
    return key;
}

inline int frameInt(int frame, int index) { return frame * 31 + index; }
// Exact in a float while frame stays below 2^22.
inline float frameFloat(int frame, int index) { return float(frame) + 0.25f * float(index); }
inline std::string frameString(int frame, int index) {
    std::string text = "frame \"";
    text += std::to_string(frame);
    text += "\"\n\\";
    text.append(std::size_t(index + 1), '\'');
    return text;
}

// Writes every key of one frame.
inline void writeFrame(PrefsStore& store, int frame) {
    store.setInt("Frame", frame);
    for (int i = 0; i < kFrameInts; ++i) store.setInt(frameKey('I', i), frameInt(frame, i));
    for (int i = 0; i < kFrameFloats; ++i) store.setFloat(frameKey('F', i), frameFloat(frame, i));
    for (int i = 0; i < kFrameStrings; ++i) store.setString(frameKey('S', i), frameString(frame, i));
}

}  // namespace th::test
