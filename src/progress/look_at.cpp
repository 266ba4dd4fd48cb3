// Facing a target with the world's up as up.
#include "progress/look_at.h"

#include <algorithm>
#include <cmath>

namespace th {

// Converts a direction into yaw and pitch without roll, and each frame turns the object towards
// its target.
Quat LookAt::lookRotation(Vec3 direction) {
    const float length = direction.length();
    if (length == 0) return {};
    const Vec3 d = direction * (1.0f / length);
    const float yaw = std::atan2(d.x, d.z) * 180.0f / kPi;
    const float pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * 180.0f / kPi;
    return Quat::euler(pitch, yaw, 0);
}

void LookAt::onUpdate() {
    SceneObject* to = target.get();
    if (!to) return;
    const Vec3 direction = to->transform().position() - transform().position();
    // At the target's own position there is no direction; lookRotation would return the default
    // rotation, so the present one is kept.
    if (direction.length() == 0) return;
    transform().setRotation(lookRotation(direction));
}

}  // namespace th
