// Input state the platform (or a test, or the console) writes before each frame.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/math.h"

namespace th {

class Input {
public:
    // Standard axes "Horizontal" and "Vertical", and any other named axis, in -1..1.
    float axis(std::string_view name) const;
    void setAxis(std::string_view name, float value);

    // Keys by name ("E", "Escape", "Space", "Up").
    bool keyDown(std::string_view key) const { return down_.count(key) > 0; }
    bool key(std::string_view key) const { return held_.count(key) > 0; }
    bool keyUp(std::string_view key) const { return up_.count(key) > 0; }
    void pressKey(std::string_view key);
    void releaseKey(std::string_view key);

    struct Pointer {
        bool held = false;
        bool downThisFrame = false;
        bool upThisFrame = false;
        float x = 0, y = 0;  // reference-canvas pixels
    };
    const Pointer& pointer() const { return pointer_; }
    void pointerDown(float x, float y);
    void pointerUp(float x, float y);
    void pointerMove(float x, float y);

    Vec3 acceleration() const { return acceleration_; }
    void setAcceleration(Vec3 a) { acceleration_ = a; }

    // Clears the this-frame flags; the runtime calls it at the end of every frame.
    void endFrame();
    void clear();

private:
    std::map<std::string, float, std::less<>> axes_;
    // Transparent comparison: a key query from a string_view allocates nothing.
    std::set<std::string, std::less<>> down_, held_, up_;
    Pointer pointer_;
    Vec3 acceleration_;
};

}  // namespace th
