// Pointer press, hold and release on an on-screen driving button.
#include "content/level/hold_button.h"

#include <algorithm>

#include "content/ui/ui_builder.h"
#include "engine/input.h"
#include "engine/widgets.h"

namespace th::content {

void HoldButton::call(const Call& c) {
    if (c.operation.empty()) return;
    if (Behaviour* b = target.get()) ui::callByName(*b, c.operation, c.argument);
}

void HoldButton::onUpdate() {
    const auto& contacts = input().contacts();
    if (held) {
        auto mine = std::find_if(contacts.begin(), contacts.end(), [this](const Input::Contact& c) { return c.serial == contact_; });
        if (mine != contacts.end() && mine->held) {
            call(hold);
            return;
        }
        held = false;
        contact_ = 0;
        call(release);
    }
    // A new press on the button, also one that came in the frame the last one let go.
    const Button* button = object().get<Button>();
    if (!button || !button->interactable) return;
    for (const Input::Contact& c : contacts) {
        if (!c.downThisFrame || !button->rect.contains(c.x, c.y)) continue;
        call(press);
        if (!c.held) {  // down and up within the frame: a tap
            call(release);
            continue;
        }
        held = true;
        contact_ = c.serial;
        call(hold);
        return;
    }
}

void HoldButton::onDisable() {
    if (!held) return;
    held = false;
    contact_ = 0;
    call(release);
}

}  // namespace th::content
