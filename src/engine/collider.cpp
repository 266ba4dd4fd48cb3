// Collider shapes, their world placement and the overlap tests between them.
#include "engine/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"

namespace th {

namespace {

// Places box and sphere colliders in the world and decides whether two of them overlap. The
// overlap test picks a routine by the pair of shapes, turning each box into a centre, three world
// axes and half extents. World centres and the carrying body are cached and refreshed when their
// sources change. The activation hooks enter colliders into the runtime's trigger pass and take
// them out.
struct Box {
    Vec3 center;
    Vec3 axis[3];
    Vec3 half;
};

// The axes are rotated unit vectors, so dot products with them are distances. Half extents are
// copied without any transform scale.
Box boxOf(const Collider& c) {
    const Quat q = c.object().transform().rotation();
    return {c.worldCenter(), {q.rotate({1, 0, 0}), q.rotate({0, 1, 0}), q.rotate({0, 0, 1})}, c.halfExtents};
}

float component(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

bool sphereSphere(Vec3 a, float ra, Vec3 b, float rb) {
    const Vec3 d = b - a;
    // Squared lengths avoid a root; spheres that just touch count as overlapping.
    return d.dot(d) <= (ra + rb) * (ra + rb);
}

bool sphereBox(Vec3 centre, float radius, const Box& box) {
    const Vec3 d = centre - box.center;
    float distSq = 0;
    for (int i = 0; i < 3; ++i) {
        const float local = d.dot(box.axis[i]);
        const float h = component(box.half, i);
        // How far the centre lies beyond the face on this axis; inside the slab it adds nothing.
        // With half extent 1 and local 1.5 the excess is 0.5, so a sphere of radius 0.5 just
        // touches.
        const float excess = std::fabs(local) - h;
        if (excess > 0) distSq += excess * excess;
    }
    return distSq <= radius * radius;
}

// Separating-axis test for two oriented boxes (15 axes).
bool boxBox(const Box& a, const Box& b) {
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = a.axis[i].dot(b.axis[j]);
            // Near-parallel edges give a cross product close to zero, where rounding could report
            // a false gap. The small addition tips such cases towards overlap.
            absR[i][j] = std::fabs(r[i][j]) + 1e-6f;
        }
    const Vec3 d = b.center - a.center;
    const float t[3] = {d.dot(a.axis[0]), d.dot(a.axis[1]), d.dot(a.axis[2])};
    const float ha[3] = {a.half.x, a.half.y, a.half.z};
    const float hb[3] = {b.half.x, b.half.y, b.half.z};
    // Face axes of a: a gap on one axis proves the boxes apart, so the test can stop there.
    for (int i = 0; i < 3; ++i) {
        const float rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
        if (std::fabs(t[i]) > ha[i] + rb) return false;
    }
    // Face axes of b, with the centre offset carried over from a's frame through r.
    for (int j = 0; j < 3; ++j) {
        const float ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
        const float proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(proj) > ra + hb[j]) return false;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The axis is a's edge i crossed with b's edge j, so each box's own edge i or j adds
            // nothing to its reach. For i = 0, j = 0, ra uses a's half extents 1 and 2.
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            const float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            const float proj = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(proj) > ra + rb) return false;
        }
    return true;
}

}  // namespace

Collider& Collider::box(SceneObject& object, Vec3 halfExtents, bool trigger) {
    auto& c = object.add<Collider>();
    c.shape = Shape::Box;
    c.halfExtents = halfExtents;
    c.isTrigger = trigger;
    return c;
}

Collider& Collider::sphere(SceneObject& object, float radius, bool trigger) {
    auto& c = object.add<Collider>();
    c.shape = Shape::Sphere;
    c.radius = radius;
    c.isTrigger = trigger;
    return c;
}

Vec3 Collider::worldCenter() const {
    const Transform& t = object().transform();
    // center is a public field that can change without a new transform version, so the value used
    // last is compared as well.
    if (!worldCenterKnown_ || worldCenterVersion_ != t.version() || !(worldCenterOf_ == center)) {
        worldCenter_ = center == Vec3{} ? t.position() : t.transformPoint(center);
        worldCenterOf_ = center;
        worldCenterVersion_ = t.version();
        worldCenterKnown_ = true;
    }
    return worldCenter_;
}

// For a box this is the half diagonal: half extents of 0.5 each give about 0.866.
float Collider::boundingRadius() const { return shape == Shape::Sphere ? radius : halfExtents.length(); }

bool Collider::overlaps(const Collider& other) const {
    if (shape == Shape::Sphere && other.shape == Shape::Sphere)
        return sphereSphere(worldCenter(), radius, other.worldCenter(), other.radius);
    if (shape == Shape::Sphere) return sphereBox(worldCenter(), radius, boxOf(other));
    // The sphere goes first whichever side it is on, so sphereBox serves both orders.
    if (other.shape == Shape::Sphere) return sphereBox(other.worldCenter(), other.radius, boxOf(*this));
    return boxBox(boxOf(*this), boxOf(other));
}

RigidBody* Collider::body() const {
    const auto epoch = object().runtime().hierarchyEpoch();
    // A null result is cached too, so a collider without a body also skips the search until the
    // hierarchy epoch changes.
    if (epoch != bodyEpoch_) {
        body_ = object().attachedBody();
        bodyEpoch_ = epoch;
    }
    return body_;
}

std::string Collider::stateReading() const {
    return std::string("active ") + (object().activeInHierarchy() ? "true" : "false");
}

void Collider::engineActivate() {
    if (registered_) return;
    // The id is drawn on first activation and kept through later ones; 0 means none yet.
    if (id_ == 0) id_ = object().runtime().nextColliderId();
    object().runtime().triggers().add(*this);
    registered_ = true;
}

void Collider::engineDeactivate() {
    // Repeated calls, or one before any activation, leave the trigger pass alone.
    if (!registered_) return;
    object().runtime().triggers().remove(*this);
    registered_ = false;
}

}  // namespace th
