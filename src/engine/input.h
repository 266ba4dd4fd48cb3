// Input state the platform (or a test, or the console) writes before each frame.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

    // Every pointer on the screen at once (the primary pointer and each further touch finger),
    // for controls that are held by several fingers together. A contact lives from its press to
    // its release and carries a serial of its own: a release and a new press of the same pointer
    // within one frame are two contacts (the first ended, the second new), so neither is lost.
    // The primary pointer above is always pointer kPrimaryPointer here.
    struct Contact {
        int serial = 0;
        int pointer = 0;
        float x = 0, y = 0;
        bool held = true;
        bool downThisFrame = true;
        bool upThisFrame = false;
    };
    static constexpr int kPrimaryPointer = 0;
    const std::vector<Contact>& contacts() const { return contacts_; }
    void contactDown(int pointer, float x, float y);
    void contactMove(int pointer, float x, float y);
    void contactUp(int pointer, float x, float y);

    Vec3 acceleration() const { return acceleration_; }
    void setAcceleration(Vec3 a) { acceleration_ = a; }

    // Clears the this-frame flags; the runtime calls it at the end of every frame.
    void endFrame();
    void clear();

private:
    // The two standard axes are read and written several times a frame: they have slots of their
    // own, found by one comparison of the name; any other axis is in the map.
    float* standardAxis(std::string_view name) {
        return name == "Horizontal" ? &horizontal_ : name == "Vertical" ? &vertical_ : nullptr;
    }
    const float* standardAxis(std::string_view name) const { return const_cast<Input*>(this)->standardAxis(name); }
    float horizontal_ = 0, vertical_ = 0;
    std::map<std::string, float, std::less<>> axes_;
    // Transparent comparison: a key query from a string_view allocates nothing.
    std::set<std::string, std::less<>> down_, held_, up_;
    Pointer pointer_;
    std::vector<Contact> contacts_;
    int nextSerial_ = 1;
    Vec3 acceleration_;
};

}  // namespace th
