// Steering wheel dragging and spring-back.
#include "kit/steering_wheel.h"

#include <algorithm>
#include <cmath>

#include "engine/game_clock.h"
#include "engine/input.h"

namespace th {
namespace {

constexpr float kDeadRadius = 8.0f;  // pixels: at the very centre the pointer angle means nothing

float wrap180(float degrees) {
    while (degrees > 180.0f) degrees -= 360.0f;
    while (degrees < -180.0f) degrees += 360.0f;
    return degrees;
}

}  // namespace

Rect SteeringWheel::area() const {
    for (const auto& component : object().components())
        if (auto* widget = dynamic_cast<const Widget*>(component.get())) return widget->rect;
    return rect;
}

void SteeringWheel::onUpdate() {
    const Input::Pointer& pointer = input().pointer();
    const Rect r = area();
    const float cx = r.x + 0.5f * r.width, cy = r.y + 0.5f * r.height;
    const float dx = pointer.x - cx, dy = pointer.y - cy;
    const bool nearCentre = std::hypot(dx, dy) < kDeadRadius;
    // Screen y points down, so atan2 grows clockwise: turning the wheel right is positive.
    const float pointerAngle = std::atan2(dy, dx) * 180.0f / kPi;

    if (pointer.downThisFrame && r.contains(pointer.x, pointer.y)) {
        held = true;
        grabAngle_ = pointerAngle;
    } else if (held && !pointer.held) {
        held = false;
    }

    const float limit = std::max(maximumSteeringAngle, 1.0f);
    if (held) {
        if (!nearCentre) {
            angle = std::clamp(angle + wrap180(pointerAngle - grabAngle_), -limit, limit);
            grabAngle_ = pointerAngle;
        }
    } else if (angle != 0) {
        // Unscaled time: the wheel is part of the interface and springs back during slow motion too.
        const float step = releaseSpeed * float(nanosToSeconds(clock().frameDelta()));
        angle = std::fabs(angle) <= step ? 0.0f : angle - std::copysign(step, angle);
    }
    value = std::clamp(angle / limit, -1.0f, 1.0f);
}

}  // namespace th
