// Input state writes and the end-of-frame reset of this-frame flags.
#include "engine/input.h"

#include <algorithm>

namespace th {

float Input::axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::setAxis(std::string_view name, float value) {
    axes_.insert_or_assign(std::string(name), std::clamp(value, -1.0f, 1.0f));
}

void Input::pressKey(std::string_view key) {
    std::string k(key);
    if (!held_.count(k)) down_.insert(k);
    held_.insert(k);
}

void Input::releaseKey(std::string_view key) {
    std::string k(key);
    if (held_.erase(k)) up_.insert(k);
}

void Input::pointerDown(float x, float y) {
    if (!pointer_.held) pointer_.downThisFrame = true;
    pointer_.held = true;
    pointer_.x = x;
    pointer_.y = y;
}

void Input::pointerUp(float x, float y) {
    if (pointer_.held) pointer_.upThisFrame = true;
    pointer_.held = false;
    pointer_.x = x;
    pointer_.y = y;
}

void Input::pointerMove(float x, float y) {
    pointer_.x = x;
    pointer_.y = y;
}

void Input::endFrame() {
    down_.clear();
    up_.clear();
    pointer_.downThisFrame = false;
    pointer_.upThisFrame = false;
}

void Input::clear() { *this = Input(); }

}  // namespace th
