// Pointer press, hold and release on an on-screen driving button.
#include "content/level/hold_button.h"

#include "content/ui/ui_builder.h"
#include "engine/input.h"
#include "engine/widgets.h"

namespace th::content {

void HoldButton::call(const Call& c) {
    if (c.operation.empty()) return;
    if (Behaviour* b = target.get()) ui::callByName(*b, c.operation, c.argument);
}

void HoldButton::onUpdate() {
    const Input::Pointer& pointer = input().pointer();
    if (!held && pointer.downThisFrame) {
        const Button* button = object().get<Button>();
        if (!button || !button->interactable || !button->rect.contains(pointer.x, pointer.y)) return;
        held = true;
        call(press);
    }
    if (!held) return;
    if (pointer.upThisFrame || !pointer.held) {
        held = false;
        call(release);
        return;
    }
    call(hold);
}

void HoldButton::onDisable() {
    if (!held) return;
    held = false;
    call(release);
}

}  // namespace th::content
