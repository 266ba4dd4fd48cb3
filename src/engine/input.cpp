// Input state writes and the end-of-frame reset of this-frame flags.
#include "engine/input.h"

#include <algorithm>

namespace th {

float Input::axis(std::string_view name) const {
    if (const float* slot = standardAxis(name)) return *slot;
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::setAxis(std::string_view name, float value) {
    const float clamped = std::clamp(value, -1.0f, 1.0f);
    if (float* slot = standardAxis(name)) {
        *slot = clamped;
        return;
    }
    // Set every frame by whoever drives: an axis already known is found without making its name.
    if (auto it = axes_.find(name); it != axes_.end()) it->second = clamped;
    else axes_.emplace(std::string(name), clamped);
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
    contactDown(kPrimaryPointer, x, y);
}

void Input::pointerUp(float x, float y) {
    if (pointer_.held) pointer_.upThisFrame = true;
    pointer_.held = false;
    pointer_.x = x;
    pointer_.y = y;
    contactUp(kPrimaryPointer, x, y);
}

void Input::pointerMove(float x, float y) {
    pointer_.x = x;
    pointer_.y = y;
    contactMove(kPrimaryPointer, x, y);
}

namespace {

template <class List>
auto heldContact(List& contacts, int pointer) {
    return std::find_if(contacts.begin(), contacts.end(), [pointer](const auto& c) { return c.held && c.pointer == pointer; });
}

}  // namespace

void Input::contactDown(int pointer, float x, float y) {
    auto it = heldContact(contacts_, pointer);
    if (it != contacts_.end()) {  // already down: a second press of a held pointer moves it
        it->x = x;
        it->y = y;
        return;
    }
    Contact c;
    c.serial = nextSerial_++;
    c.pointer = pointer;
    c.x = x;
    c.y = y;
    contacts_.push_back(c);
}

void Input::contactMove(int pointer, float x, float y) {
    auto it = heldContact(contacts_, pointer);
    if (it == contacts_.end()) return;
    it->x = x;
    it->y = y;
}

void Input::contactUp(int pointer, float x, float y) {
    auto it = heldContact(contacts_, pointer);
    if (it == contacts_.end()) return;
    it->x = x;
    it->y = y;
    it->held = false;
    it->upThisFrame = true;
}

void Input::endFrame() {
    down_.clear();
    up_.clear();
    pointer_.downThisFrame = false;
    pointer_.upThisFrame = false;
    std::erase_if(contacts_, [](const Contact& c) { return !c.held; });
    for (Contact& c : contacts_) c.downThisFrame = false;
}

void Input::clear() {
    // Serials keep counting, so a control that held a contact never mistakes a new one for it.
    const int next = nextSerial_;
    *this = Input();
    nextSerial_ = next;
}

}  // namespace th
