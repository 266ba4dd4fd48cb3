// Scene objects: transforms, activation, hierarchy changes and components.
#include "engine/scene_object.h"

#include <algorithm>

#include "engine/behaviour.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/runtime.h"

namespace th {

// --- Transform ---

void Transform::markDirty() {
    // Already dirty means nobody has read the world values since the last change, so no
    // reader holds values derived from them that the version must invalidate.
    if (dirty_) return;
    dirty_ = true;
    ++version_;
    // The walk ends at a child that is already dirty, since its subtree is dirty too: refresh
    // cleans the parent before the child, so cleaning goes from the top down.
    for (const auto& child : owner_->children()) child->transform_.markDirty();
}

void Transform::refresh() const {
    if (!dirty_) return;
    if (SceneObject* parent = owner_->parent()) {
        // Reading the parent's values refreshes it when dirty, so the recursion climbs to the
        // nearest clean ancestor. With an unrotated parent at (10, 0, 0), a local position of (0,
        // 0, 2) gives (10, 0, 2).
        const Transform& p = parent->transform();
        worldRotation_ = p.rotation() * localRotation_;
        worldPosition_ = p.position() + p.rotation().rotate(localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldPosition_ = localPosition_;
    }
    dirty_ = false;
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markDirtyForce();
}

void Transform::setLocalRotation(Quat q) {
    localRotation_ = q;
    markDirtyForce();
}

// Clearing the flag first gets past the early return in markDirty, so a setter raises this version
// even when nobody read in between. Two moves in a row raise it twice, but that of a clean child
// once, as the second walk stops there.
void Transform::markDirtyForce() {
    dirty_ = false;
    markDirty();
}

void Transform::setPosition(Vec3 p) {
    if (SceneObject* parent = owner_->parent()) {
        const Transform& t = parent->transform();
        // Undoes the sum in refresh: the offset from the parent is turned back into the parent's
        // axes. Under an unrotated parent at (10, 0, 0), a world position of (12, 0, 0) is stored
        // as (2, 0, 0).
        localPosition_ = t.rotation().inverse().rotate(p - t.position());
    } else {
        localPosition_ = p;
    }
    markDirtyForce();
}

void Transform::setRotation(Quat q) {
    if (SceneObject* parent = owner_->parent()) localRotation_ = parent->transform().rotation().inverse() * q;
    else localRotation_ = q;
    markDirtyForce();
}

// setRotation then setPosition, with the same products, and the subtree marked changed once.
void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    if (SceneObject* parent = owner_->parent()) {
        const Transform& t = parent->transform();
        localRotation_ = t.rotation().inverse() * q;
        localPosition_ = t.rotation().inverse().rotate(p - t.position());
    } else {
        localRotation_ = q;
        localPosition_ = p;
    }
    markDirtyForce();
}

// --- SceneObject ---

SceneObject::SceneObject(Runtime& runtime, std::string name) : runtime_(&runtime), name_(std::move(name)) {
    transform_.owner_ = this;
}

SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActivation();
}

void SceneObject::destroy() {
    if (marked_) return;
    // The marks take effect at once: child() stops finding these objects, and a later destroy() on
    // a descendant returns early. The runtime is handed just the top object.
    markSubtree();
    runtime_->markForDestruction(*this);
}

void SceneObject::markSubtree() {
    marked_ = true;
    for (const auto& child : children_) child->markSubtree();
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPosition) {
    if (parent == parent_ || parent == this) return;
    // A loop in the parent links would keep path(), root() and refreshActivation from ever ending.
    for (const SceneObject* at = parent; at; at = at->parent_)
        if (at == this) {
            Log::warning("cannot put " + path() + " under its own descendant " + parent->path());
            return;
        }
    // Read while the old parent is still linked, since a dirty transform computes its world values
    // from parent_.
    const Vec3 worldPos = transform_.position();
    const Quat worldRot = transform_.rotation();
    // Holds the object through the move: removeChild drops the old parent's shared pointer, which
    // may be the last one.
    std::shared_ptr<SceneObject> self = shared_from_this();
    if (parent_) parent_->removeChild(this);
    else runtime_->detachRoot(*this);
    parent_ = parent;
    if (parent) parent->children_.push_back(self);
    else runtime_->attachRoot(self);
    // Under a parent it is live with the parent; as a root it is live at once, except that a
    // root made during a scene build waits for the build.
    setLiveSubtree(parent ? parent->live_ : live_ || !runtime_->building());
    if (keepWorldPosition) transform_.setPositionAndRotation(worldPos, worldRot);
    else transform_.markDirtyForce();
    runtime_->hierarchyChanged();
    refreshActivation();
}

void SceneObject::setLiveSubtree(bool live) {
    // Stopping where the flag already fits relies on a subtree sharing the flag of its top, which
    // createChild and setParent keep up.
    if (live_ == live) return;
    live_ = live;
    for (const auto& child : children_) child->setLiveSubtree(live);
}

void SceneObject::removeChild(SceneObject* child) {
    std::erase_if(children_, [child](const std::shared_ptr<SceneObject>& c) { return c.get() == child; });
}

SceneObject* SceneObject::child(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name && !c->marked_) return c.get();
    return nullptr;
}

SceneObject* SceneObject::findPath(std::string_view path) const {
    // Empty parts leave the position unchanged, so "a//b/" reads as "a/b", a leading '/' does not
    // jump to the root, and an empty path gives this object.
    const SceneObject* at = this;
    while (!path.empty() && at) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        at = part.empty() ? at : at->child(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

std::string SceneObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

SceneObject& SceneObject::root() {
    SceneObject* at = this;
    while (at->parent_) at = at->parent_;
    return *at;
}

SceneObject& SceneObject::createChild(std::string name) {
    auto child = std::make_shared<SceneObject>(*runtime_, std::move(name));
    child->parent_ = this;
    child->live_ = live_;
    SceneObject& result = *child;
    children_.push_back(std::move(child));
    result.refreshActivation();
    return result;
}

RigidBody* SceneObject::attachedBody() const {
    for (const SceneObject* at = this; at; at = at->parent_)
        if (auto* body = at->get<RigidBody>()) return body;
    return nullptr;
}

void SceneObject::attachComponent(std::shared_ptr<Component> component) {
    component->object_ = this;
    Component* raw = component.get();
    // Stored before engineActivate, so a get() made during that call finds the component. On an
    // inactive object the call waits for refreshActivation.
    components_.push_back(std::move(component));
    runtime_->hierarchyChanged();
    if (activeInHierarchy_) raw->engineActivate();
}

void SceneObject::refreshActivation() {
    // First settle the flags of the whole subtree, then tell the components, so that a
    // creation call already sees its children active.
    std::vector<std::pair<SceneObject*, bool>> flipped;
    std::vector<SceneObject*> stack{this};
    while (!stack.empty()) {
        SceneObject* at = stack.back();
        stack.pop_back();
        const bool should =
            at->live_ && at->activeSelf_ && (!at->parent_ || at->parent_->activeInHierarchy_);
        if (should != at->activeInHierarchy_) {
            at->activeInHierarchy_ = should;
            flipped.emplace_back(at, should);
        }
        // A parent is settled before its children are popped, as their flags depend on its new
        // one. Pushing in reverse makes the first child come off first, so components are told in
        // child order.
        for (auto it = at->children_.rbegin(); it != at->children_.rend(); ++it) stack.push_back(it->get());
    }
    // The calls may run code that removes objects or adds components, so both are held by shared
    // pointers in lists of their own, and the loop below does not walk the live vectors.
    std::vector<std::shared_ptr<SceneObject>> hold;
    std::vector<std::pair<std::shared_ptr<Component>, bool>> calls;
    for (auto [object, on] : flipped) {
        hold.push_back(object->shared_from_this());
        for (const auto& c : object->components_) calls.emplace_back(c, on);
    }
    for (auto& [component, on] : calls) {
        SceneObject& owner = component->object();
        // An earlier call may have flipped the owner again. If one switches the object off while
        // it is being activated, the nested refreshActivation delivers the deactivation, and the
        // remaining "on" entries are skipped here.
        if (on && owner.activeInHierarchy_) component->engineActivate();
        else if (!on && !owner.activeInHierarchy_) component->engineDeactivate();
    }
}

}  // namespace th
