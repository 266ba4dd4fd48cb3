// Column-major 4x4 matrices for the renderer, from the engine's vectors and rotations.
#pragma once

#include <cmath>

#include "engine/math.h"

namespace th::desktop {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[col * 4 + row]

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
                r.at(row, c) = s;
            }
        return r;
    }
    Vec3 transformPoint(Vec3 p) const {
        const float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
        return Vec3{at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                    at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                    at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)} *
               (w != 0 ? 1.0f / w : 1.0f);
    }
};

inline Vec3 normalized(Vec3 v) {
    const float l = v.length();
    return l > 1e-6f ? v * (1.0f / l) : Vec3{0, 1, 0};
}

// Translation, rotation and per-axis scale, in that order of application from the right: scale first.
inline Mat4 trs(Vec3 t, Quat q, Vec3 s) {
    const Vec3 x = q.rotate({1, 0, 0}) * s.x, y = q.rotate({0, 1, 0}) * s.y, z = q.rotate({0, 0, 1}) * s.z;
    Mat4 r;
    r.at(0, 0) = x.x; r.at(1, 0) = x.y; r.at(2, 0) = x.z;
    r.at(0, 1) = y.x; r.at(1, 1) = y.y; r.at(2, 1) = y.z;
    r.at(0, 2) = z.x; r.at(1, 2) = z.y; r.at(2, 2) = z.z;
    r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
    return r;
}

// World to camera space. The world is left-handed with +Z forward (like the engine's
// transforms); camera space is OpenGL's, looking down -Z, so forward is negated.
inline Mat4 viewFrom(Vec3 eye, Vec3 forward, Vec3 up) {
    const Vec3 f = normalized(forward);
    const Vec3 r = normalized(up.cross(f));
    const Vec3 u = f.cross(r);
    Mat4 v;
    v.at(0, 0) = r.x; v.at(0, 1) = r.y; v.at(0, 2) = r.z; v.at(0, 3) = -r.dot(eye);
    v.at(1, 0) = u.x; v.at(1, 1) = u.y; v.at(1, 2) = u.z; v.at(1, 3) = -u.dot(eye);
    v.at(2, 0) = -f.x; v.at(2, 1) = -f.y; v.at(2, 2) = -f.z; v.at(2, 3) = f.dot(eye);
    return v;
}

inline Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
    const float t = 1.0f / std::tan(fovYDegrees * kPi / 360.0f);
    Mat4 p;
    p.at(0, 0) = t / aspect;
    p.at(1, 1) = t;
    p.at(2, 2) = (farZ + nearZ) / (nearZ - farZ);
    p.at(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
    p.at(3, 2) = -1;
    p.at(3, 3) = 0;
    return p;
}

inline Mat4 orthographic(float halfWidth, float halfHeight, float nearZ, float farZ) {
    Mat4 p;
    p.at(0, 0) = 1 / halfWidth;
    p.at(1, 1) = 1 / halfHeight;
    p.at(2, 2) = -2 / (farZ - nearZ);
    p.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return p;
}

}  // namespace th::desktop
