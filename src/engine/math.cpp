// Quaternion construction from angles and the heading.
#include "engine/math.h"

namespace th {

Quat Quat::axisAngle(Vec3 axis, float degrees) {
    const float len = axis.length();
    if (len == 0) return {};
    const float half = degrees * kPi / 360.0f;
    const float s = std::sin(half) / len;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

namespace {

// axisAngle about one of the world axes, bit for bit: their length is exactly 1, so its division
// by the length is left out (x / 1 is x); the products with the axis's 0 and 1 stay, for their signs.
Quat worldAxisAngle(float ax, float ay, float az, float degrees) {
    const float half = degrees * kPi / 360.0f;
    const float s = std::sin(half);
    return {ax * s, ay * s, az * s, std::cos(half)};
}

}  // namespace

Quat Quat::euler(float pitch, float yaw, float roll) {
    // A roll of +0 (the cameras' and most callers') is exactly the identity {+0, +0, +0, 1}.
    const Quat rollPart = std::signbit(roll) || roll != 0 ? worldAxisAngle(0, 0, 1, roll) : Quat{};
    return worldAxisAngle(0, 1, 0, yaw) * worldAxisAngle(1, 0, 0, pitch) * rollPart;
}

float Quat::yawDegrees() const {
    const Vec3 f = rotate({0, 0, 1});
    return std::atan2(f.x, f.z) * 180.0f / kPi;
}

}  // namespace th
