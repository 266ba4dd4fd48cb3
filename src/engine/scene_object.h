// Scene objects: name, tag, activation, hierarchy, transform and attached components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/component_pool.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace th {

class Runtime;
class SceneObject;

// Position and rotation of a scene object relative to its parent. World values are cached and
// recomputed only after a change up the chain.
class Transform {
public:
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    // Read every frame by many: the fresh case inline, the recomputation out of line.
    Vec3 position() const {
        if (dirty_) refresh();
        return worldPosition_;
    }
    Quat rotation() const {
        if (dirty_) refresh();
        return worldRotation_;
    }
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setPositionAndRotation(Vec3 p, Quat q);
    Vec3 forward() const { return rotation().rotate({0, 0, 1}); }
    Vec3 right() const { return rotation().rotate({1, 0, 0}); }
    Vec3 up() const { return rotation().rotate({0, 1, 0}); }
    Vec3 transformPoint(Vec3 local) const { return position() + rotation().rotate(local); }
    Vec3 inverseTransformPoint(Vec3 world) const { return rotation().inverse().rotate(world - position()); }
    // Changes whenever the world placement may have changed (own or an ancestor's move), so
    // readers can keep values derived from it until then.
    std::uint32_t version() const { return version_; }

private:
    friend class SceneObject;
    void markDirty();
    void markDirtyForce();
    void refresh() const;

    SceneObject* owner_ = nullptr;
    Vec3 localPosition_;
    Quat localRotation_;
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable bool dirty_ = true;
    std::uint32_t version_ = 0;
};

class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    SceneObject(Runtime& runtime, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Runtime& runtime() const { return *runtime_; }
    ObjectRef ref() { return ObjectRef(shared_from_this()); }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and all its ancestors, and part of the live scene.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    bool markedForDestruction() const { return marked_; }
    // Marks the object (and its children) for destruction at the end of the frame.
    void destroy();

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    SceneObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
    // Re-parents; nullptr makes it a root of the current scene. Keeps the world position.
    void setParent(SceneObject* parent, bool keepWorldPosition = true);
    SceneObject* child(std::string_view name) const;
    // Follows a '/'-separated path of child names from this object.
    SceneObject* findPath(std::string_view path) const;
    // Name path from the scene root, '/'-separated.
    std::string path() const;
    SceneObject& root();

    // Creates a child object; it goes live with this one.
    SceneObject& createChild(std::string name);

    template <class T, class... Args>
    T& add(Args&&... args);
    template <class T>
    T* get() const;
    template <class T>
    T* getInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getAllInChildren(bool includeInactive = false) const;
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    bool isLive() const { return live_; }
    // The rigid body that moves this object: its own or the nearest ancestor's.
    class RigidBody* attachedBody() const;

private:
    friend class Runtime;
    friend class Transform;
    void attachComponent(std::shared_ptr<Component> component);
    // Recomputes activeInHierarchy for this subtree and tells components of changes.
    void refreshActivation();
    void markSubtree();
    void setLiveSubtree(bool live);
    void removeChild(SceneObject* child);

    Runtime* runtime_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool live_ = false;
    bool marked_ = false;
    bool destroyed_ = false;        // past its destruction calls; a second request is ignored
    bool keptAcrossLoads_ = false;  // asked to survive loads while its scene was being built
    SceneObject* parent_ = nullptr;
    std::vector<std::shared_ptr<SceneObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
    Transform transform_;
};

template <class T, class... Args>
T& SceneObject::add(Args&&... args) {
    auto component = std::allocate_shared<T>(PoolAllocator<T>{}, std::forward<Args>(args)...);
    T& result = *component;
    attachComponent(std::move(component));
    return result;
}

template <class T>
T* SceneObject::get() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* SceneObject::getInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && live_) return nullptr;
    if (auto* t = get<T>()) return t;
    for (const auto& child : children_)
        if (auto* t = child->getInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getAllInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_ && live_) return out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (const auto& child : children_) {
        auto sub = child->getAllInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

}  // namespace th
