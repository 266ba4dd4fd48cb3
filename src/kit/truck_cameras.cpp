// Chase, free and bonnet camera movement.
#include "kit/truck_cameras.h"

#include <cmath>

#include "engine/runtime.h"

namespace th {
namespace {

// Rotation whose forward axis points along direction, world up kept up.
Quat lookRotation(Vec3 direction) {
    const float flat = std::hypot(direction.x, direction.z);
    const float yaw = std::atan2(direction.x, direction.z) * 180.0f / kPi;
    const float pitch = -std::atan2(direction.y, flat) * 180.0f / kPi;
    return Quat::euler(pitch, yaw, 0);
}

// The followed object: the wired target, else the object tagged "Player" (remembered).
SceneObject* followTarget(Behaviour& self, ObjectRef& target) {
    if (SceneObject* t = target.get(); t && !t->markedForDestruction()) return t;
    SceneObject* player = self.runtime().findWithTag("Player");
    target = player ? player->ref() : ObjectRef();
    return player;
}

}  // namespace

void ChaseCamera::onLateUpdate() {
    SceneObject* t = followTarget(*this, target);
    if (!t) return;
    Transform& self = transform();
    // Each placement read once: they do not change within this call.
    const Vec3 targetAt = t->transform().position();
    const Vec3 focus = targetAt + Vec3{0, lookHeight, 0};
    Vec3 back = followRotation ? t->transform().forward() : self.forward();
    back.y = 0;
    const float len = back.length();
    back = len > 1e-4f ? back * (1.0f / len) : Vec3{0, 0, 1};
    const Vec3 wanted = targetAt - back * distance + Vec3{0, height, 0};
    const float follow = snap_ || damping <= 0 ? 1.0f : 1.0f - std::exp(-damping * deltaTime());
    snap_ = false;
    Vec3 at = wanted;
    if (followRotation) {
        const Vec3 from = self.position();
        at = from + (wanted - from) * follow;
    }
    self.setPositionAndRotation(at, lookRotation(focus - at));
}

void MountedCamera::onLateUpdate() {
    SceneObject* t = followTarget(*this, target);
    if (!t) return;
    transform().setPositionAndRotation(t->transform().transformPoint(offset), t->transform().rotation());
}

}  // namespace th
