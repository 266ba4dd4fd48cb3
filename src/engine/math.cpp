// Quaternion construction, products and vector rotation.
#include "engine/math.h"

namespace th {

Quat Quat::axisAngle(Vec3 axis, float degrees) {
    const float len = axis.length();
    if (len == 0) return {};
    const float half = degrees * kPi / 360.0f;
    const float s = std::sin(half) / len;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quat Quat::euler(float pitch, float yaw, float roll) {
    return axisAngle({0, 1, 0}, yaw) * axisAngle({1, 0, 0}, pitch) * axisAngle({0, 0, 1}, roll);
}

Quat Quat::operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w,
            w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::rotate(Vec3 v) const {
    const Vec3 u{x, y, z};
    const Vec3 t = u.cross(v) * 2.0f;
    return v + t * w + u.cross(t);
}

float Quat::yawDegrees() const {
    const Vec3 f = rotate({0, 0, 1});
    return std::atan2(f.x, f.z) * 180.0f / kPi;
}

}  // namespace th
