// Triangles for each kind of part. Solids are flat-shaded facet by facet (each triangle has its
// own vertices and normal) except the smooth sides of cylinders and spheres.
#include "desktop/part_geometry.h"

#include <algorithm>
#include <cmath>

namespace th::desktop {
namespace {

Vec3 unit(Vec3 v) {
    const float l = v.length();
    return l > 1e-9f ? v * (1.0f / l) : Vec3{0, 1, 0};
}

// Collects one part in its own space, then places it.
class PartWriter {
   public:
    PartWriter(PartGeometry& out, const MeshPart& part) : out_(out), part_(part) {}

    unsigned vertex(Vec3 p, Vec3 n) {
        const Vec3 wp = part_.rotation.rotate(p) + part_.position;
        const Vec3 wn = part_.rotation.rotate(n);
        out_.vertices.push_back(
            {wp.x, wp.y, wp.z, wn.x, wn.y, wn.z, part_.color.r, part_.color.g, part_.color.b});
        return unsigned(out_.vertices.size() - 1);
    }
    // A flat facet; its normal faces away from `inside` (a point within the solid).
    void facet(Vec3 a, Vec3 b, Vec3 c, Vec3 inside) {
        Vec3 n = unit((b - a).cross(c - a));
        if (n.dot((a + b + c) * (1.0f / 3) - inside) < 0) n = -n;
        const unsigned i = vertex(a, n), j = vertex(b, n), k = vertex(c, n);
        out_.indices.insert(out_.indices.end(), {i, j, k});
    }
    void facet(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside) {
        facet(a, b, c, inside);
        facet(a, c, d, inside);
    }
    void triangle(unsigned a, unsigned b, unsigned c) { out_.indices.insert(out_.indices.end(), {a, b, c}); }

   private:
    PartGeometry& out_;
    const MeshPart& part_;
};

// A cuboid whose top face may be drawn in and whose top front edge may be lowered.
void taperedBox(PartWriter& w, const MeshPart& p) {
    const Vec3 h = p.size * 0.5f;
    const float tx = std::max(h.x - p.insetX, 0.01f);
    const float front = std::max(h.z - p.insetFront, -h.z + 0.01f),
                back = std::min(-h.z + p.insetBack, h.z - 0.01f);
    const float frontTop = std::max(h.y - p.drop, -h.y + 0.01f);
    // Corners: b = bottom, t = top; l/r = -x/+x; f/k = front (+z) / back (-z).
    const Vec3 blf{-h.x, -h.y, h.z}, brf{h.x, -h.y, h.z}, blk{-h.x, -h.y, -h.z}, brk{h.x, -h.y, -h.z};
    const Vec3 tlf{-tx, frontTop, front}, trf{tx, frontTop, front}, tlk{-tx, h.y, back}, trk{tx, h.y, back};
    const Vec3 inside = (blf + brf + blk + brk + tlf + trf + tlk + trk) * 0.125f;
    w.facet(blf, brf, brk, blk, inside);  // bottom
    w.facet(tlf, trf, trk, tlk, inside);  // top
    w.facet(blf, brf, trf, tlf, inside);  // front
    w.facet(blk, brk, trk, tlk, inside);  // back
    w.facet(blf, blk, tlk, tlf, inside);  // left
    w.facet(brf, brk, trk, trf, inside);  // right
}

// A cuboid with every edge cut at 45 degrees: six faces, twelve edge strips, eight corners.
void bevelledBox(PartWriter& w, const MeshPart& p) {
    const Vec3 h = p.size * 0.5f;
    const float b = std::clamp(p.bevel, 0.0f, std::min({h.x, h.y, h.z}) * 0.9f);
    // The corner (sx, sy, sz) is cut into three points, one on each face it touches.
    auto point = [&](int axis, float sx, float sy, float sz) {
        Vec3 q{sx * (h.x - b), sy * (h.y - b), sz * (h.z - b)};
        if (axis == 0) q.x = sx * h.x;
        if (axis == 1) q.y = sy * h.y;
        if (axis == 2) q.z = sz * h.z;
        return q;
    };
    const Vec3 centre{};
    for (float s : {-1.0f, 1.0f}) {
        w.facet(point(0, s, -1, -1), point(0, s, 1, -1), point(0, s, 1, 1), point(0, s, -1, 1), centre);
        w.facet(point(1, -1, s, -1), point(1, 1, s, -1), point(1, 1, s, 1), point(1, -1, s, 1), centre);
        w.facet(point(2, -1, -1, s), point(2, 1, -1, s), point(2, 1, 1, s), point(2, -1, 1, s), centre);
    }
    for (float sa : {-1.0f, 1.0f})
        for (float sb : {-1.0f, 1.0f}) {
            // Edges along z (between the x and y faces), along y (x and z), along x (y and z).
            w.facet(point(0, sa, sb, -1), point(0, sa, sb, 1), point(1, sa, sb, 1), point(1, sa, sb, -1),
                    centre);
            w.facet(point(0, sa, -1, sb), point(0, sa, 1, sb), point(2, sa, 1, sb), point(2, sa, -1, sb),
                    centre);
            w.facet(point(1, -1, sa, sb), point(1, 1, sa, sb), point(2, 1, sa, sb), point(2, -1, sa, sb),
                    centre);
        }
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                w.facet(point(0, sx, sy, sz), point(1, sx, sy, sz), point(2, sx, sy, sz), centre);
}

// Maps a point built along x onto the part's axis.
Vec3 onAxis(std::uint8_t axis, float along, float a, float b) {
    if (axis == 1) return {a, along, b};
    if (axis == 2) return {a, b, along};
    return {along, a, b};
}

void cylinder(PartWriter& w, const MeshPart& p) {
    const int n = std::clamp(int(p.sides), 3, 64);
    const Vec3 s = p.size * 0.5f;
    const float length = p.axis == 1 ? s.y : p.axis == 2 ? s.z : s.x;
    const float ra = p.axis == 0 ? s.y : s.x, rb = p.axis == 2 ? s.y : s.z;
    std::vector<unsigned> ring;
    for (int i = 0; i <= n; ++i) {
        const float t = 2 * kPi * float(i) / float(n);
        const float c = std::cos(t), sn = std::sin(t);
        const Vec3 normal = unit(onAxis(p.axis, 0, c / ra, sn / rb));
        ring.push_back(w.vertex(onAxis(p.axis, -length, c * ra, sn * rb), normal));
        ring.push_back(w.vertex(onAxis(p.axis, length, c * ra, sn * rb), normal));
    }
    for (int i = 0; i < n; ++i) {
        const unsigned a = ring[std::size_t(2 * i)];
        w.triangle(a, a + 2, a + 3);
        w.triangle(a, a + 3, a + 1);
    }
    for (float end : {-1.0f, 1.0f}) {
        const Vec3 normal = onAxis(p.axis, end, 0, 0);
        const unsigned centre = w.vertex(onAxis(p.axis, end * length, 0, 0), normal);
        for (int i = 0; i <= n; ++i) {
            const float t = 2 * kPi * float(i) / float(n);
            w.vertex(onAxis(p.axis, end * length, std::cos(t) * ra, std::sin(t) * rb), normal);
        }
        for (int i = 0; i < n; ++i) w.triangle(centre, centre + 1 + unsigned(i), centre + 2 + unsigned(i));
    }
}

// A tyre around its axis: sidewalls from the rim out to rounded shoulders and a tread whose
// blocks stand proud of the grooves between them, so the wheel's turning shows.
void tyre(PartWriter& w, const MeshPart& p) {
    const Vec3 s = p.size * 0.5f;
    const float half = p.axis == 1 ? s.y : p.axis == 2 ? s.z : s.x;
    const float outer = p.axis == 0 ? std::max(s.y, s.z) : std::max(s.x, p.axis == 1 ? s.z : s.y);
    const float inner = outer * std::clamp(p.hole, 0.1f, 0.95f);
    const float shoulder = std::min(half * 0.45f, (outer - inner) * 0.4f);
    const int lugs = std::clamp(int(p.lugs), 0, 40);
    const int n = lugs > 0 ? lugs * 2 : std::clamp(int(p.sides), 8, 64);
    // The cross-section, (radius, position along the axis), from one rim edge round to the other.
    auto profile = [&](float tread) {
        return std::vector<std::pair<float, float>>{
            {inner, -half},           {tread - shoulder, -half}, {tread, -half + shoulder},
            {tread, half - shoulder}, {tread - shoulder, half},  {inner, half}};
    };
    for (int i = 0; i < n; ++i) {
        const float t0 = 2 * kPi * float(i) / float(n), t1 = 2 * kPi * float(i + 1) / float(n);
        const bool groove = lugs > 0 && i % 2 == 1;
        const auto section = profile(groove ? outer - std::min(outer * 0.06f, shoulder * 0.8f) : outer);
        // Round from one rim edge to the other; the face inside the hole is the rim's to show.
        for (std::size_t k = 0; k + 1 < section.size(); ++k) {
            const auto [r0, x0] = section[k];
            const auto [r1, x1] = section[k + 1];
            const Vec3 a = onAxis(p.axis, x0, std::cos(t0) * r0, std::sin(t0) * r0);
            const Vec3 b = onAxis(p.axis, x1, std::cos(t0) * r1, std::sin(t0) * r1);
            const Vec3 c = onAxis(p.axis, x1, std::cos(t1) * r1, std::sin(t1) * r1);
            const Vec3 d = onAxis(p.axis, x0, std::cos(t1) * r0, std::sin(t1) * r0);
            // Inside the rubber: the middle of the cross-section in this slice.
            const float mid = (inner + outer) * 0.5f, tm = (t0 + t1) * 0.5f;
            w.facet(a, b, c, d, onAxis(p.axis, 0, std::cos(tm) * mid, std::sin(tm) * mid));
        }
        if (lugs > 0 && i % 2 == 1) {
            // The block ends facing the grooves on either side.
            for (float t : {t0, t1}) {
                const float r0 = outer - std::min(outer * 0.06f, shoulder * 0.8f);
                const float tn = t == t0 ? t0 - kPi / float(n) : t1 + kPi / float(n);
                const Vec3 inside =
                    onAxis(p.axis, 0, std::cos(tn) * (outer - shoulder), std::sin(tn) * (outer - shoulder));
                const Vec3 a = onAxis(p.axis, -half + shoulder, std::cos(t) * r0, std::sin(t) * r0);
                const Vec3 b = onAxis(p.axis, half - shoulder, std::cos(t) * r0, std::sin(t) * r0);
                const Vec3 c = onAxis(p.axis, half - shoulder, std::cos(t) * outer, std::sin(t) * outer);
                const Vec3 d = onAxis(p.axis, -half + shoulder, std::cos(t) * outer, std::sin(t) * outer);
                w.facet(a, b, c, d, inside);
            }
        }
    }
}

void sphere(PartWriter& w, const MeshPart& p) {
    const int slices = std::clamp(int(p.sides), 6, 48), stacks = std::max(slices / 2, 3);
    const Vec3 s = p.size * 0.5f;
    std::vector<unsigned> grid;
    for (int j = 0; j <= stacks; ++j) {
        const float phi = kPi * float(j) / float(stacks);
        for (int i = 0; i <= slices; ++i) {
            const float theta = 2 * kPi * float(i) / float(slices);
            const Vec3 d{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            grid.push_back(
                w.vertex({d.x * s.x, d.y * s.y, d.z * s.z}, unit({d.x / s.x, d.y / s.y, d.z / s.z})));
        }
    }
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const unsigned a = grid[std::size_t(j * (slices + 1) + i)], b = a + unsigned(slices + 1);
            w.triangle(a, a + 1, b + 1);
            w.triangle(a, b + 1, b);
        }
}

}  // namespace

PartGeometry buildPartGeometry(const PartMesh& mesh) {
    PartGeometry out;
    for (const MeshPart& part : mesh.parts) {
        if (out.vertices.size() >= kMaxPartVertices) break;
        PartWriter writer(out, part);
        switch (part.kind) {
            case MeshPart::Box:
                if (part.bevel > 0)
                    bevelledBox(writer, part);
                else
                    taperedBox(writer, part);
                break;
            case MeshPart::Cylinder:
                cylinder(writer, part);
                break;
            case MeshPart::Tyre:
                tyre(writer, part);
                break;
            case MeshPart::Sphere:
                sphere(writer, part);
                break;
        }
    }
    return out;
}

}  // namespace th::desktop
