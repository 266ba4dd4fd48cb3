// The trigger pass: finding new overlaps after a physics step and delivering enter calls.
#include "engine/trigger_pass.h"

#include <algorithm>

#include "engine/behaviour.h"
#include "engine/collider.h"
#include "engine/physics.h"
#include "engine/scene_object.h"

namespace th {

namespace {

// Behaviours that hear about a contact of this collider: those on its object and, when a body
// higher up carries it, those on the body's object.
void collectListeners(Collider& collider, std::vector<Ref<Behaviour>>& out) {
    auto addFrom = [&](SceneObject& object) {
        for (const auto& c : object.components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled()) out.push_back(b->ref<Behaviour>());
    };
    addFrom(collider.object());
    if (RigidBody* body = collider.body(); body && &body->object() != &collider.object())
        addFrom(body->object());
}

void notify(Collider& self, Collider& other) {
    std::vector<Ref<Behaviour>> listeners;
    collectListeners(self, listeners);
    auto otherRef = other.ref<Collider>();
    for (auto& listener : listeners) {
        Behaviour* b = listener.get();
        Collider* o = otherRef.get();
        if (!b || !o || !b->isActiveAndEnabled()) continue;
        b->onTriggerEnter(*o);
    }
}

}  // namespace

void TriggerPass::add(Collider& collider) { colliders_.push_back(&collider); }

void TriggerPass::remove(Collider& collider) {
    std::erase(colliders_, &collider);
    const auto id = collider.id();
    std::erase_if(touching_, [id](const Pair& p) { return p.first == id || p.second == id; });
}

void TriggerPass::run() {
    // Only colliders carried by a rigid body move; contacts between two unmoving colliders are
    // never looked for.
    // Kept between passes so a physics step allocates nothing.
    moving_.clear();
    for (Collider* c : colliders_)
        if (c->body()) moving_.push_back(c);

    current_.clear();
    std::vector<std::pair<Collider*, Collider*>> entered;
    for (Collider* a : moving_) {
        const RigidBody* bodyA = a->body();
        const Vec3 ca = a->worldCenter();
        const float ra = a->boundingRadius();
        for (Collider* b : colliders_) {
            if (a == b || (!a->isTrigger && !b->isTrigger)) continue;
            const RigidBody* bodyB = b->body();
            if (bodyB == bodyA) continue;
            // A moving pair is met twice; keep it once.
            if (bodyB && b->id() < a->id()) continue;
            const Vec3 d = b->worldCenter() - ca;
            const float reach = ra + b->boundingRadius();
            if (d.dot(d) > reach * reach) continue;
            if (!a->overlaps(*b)) continue;
            Pair key = a->id() < b->id() ? Pair{a->id(), b->id()} : Pair{b->id(), a->id()};
            current_.push_back(key);
            if (!std::binary_search(touching_.begin(), touching_.end(), key)) entered.emplace_back(a, b);
        }
    }
    std::sort(current_.begin(), current_.end());
    current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
    touching_.swap(current_);

    // Delivery after the pass: hold references, since a call may destroy either side.
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> events;
    for (auto [a, b] : entered) events.emplace_back(a->ref<Collider>(), b->ref<Collider>());
    for (auto& [a, b] : events) {
        Collider* ca = a.get();
        Collider* cb = b.get();
        // An earlier call may have taken either side out of the scene, and its contacts with it.
        if (ca && cb && ca->inPass() && cb->inPass()) deliverEnter(*ca, *cb);
    }
}

void TriggerPass::deliverEnter(Collider& a, Collider& b) {
    auto refB = b.ref<Collider>();
    notify(a, b);
    if (Collider* stillB = refB.get()) {
        if (auto refA = a.ref<Collider>(); refA) notify(*stillB, a);
    }
}

}  // namespace th
