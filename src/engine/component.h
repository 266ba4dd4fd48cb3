// Base of everything attached to a scene object: behaviours, widgets, colliders, bodies, media.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/handle.h"

namespace th {

class SceneObject;
class Runtime;
class TypeInfo;

class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& object() const { return *object_; }
    Runtime& runtime() const;
    // The name the console and finds use ("Text", "LevelController").
    virtual std::string_view typeName() const = 0;
    // Reflection data of behaviour types; nullptr for plain components.
    virtual const TypeInfo* typeInfo() const { return nullptr; }
    // What the console prints for a reference to this component, e.g. `text "03:07"`.
    virtual std::string stateReading() const;

    // Engine hooks: the component starts or stops taking part in the live scene (its object
    // became active or inactive in the hierarchy, or it was enabled or disabled).
    virtual void engineActivate() {}
    virtual void engineDeactivate() {}
    // Engine hook: the object is being destroyed; after this the component is released.
    virtual void engineDestroy() {}

    template <class T>
    Ref<T> ref() {
        return Ref<T>(std::static_pointer_cast<T>(shared_from_this()));
    }

private:
    friend class SceneObject;
    SceneObject* object_ = nullptr;
};

// Declares a component or behaviour's console name.
#define TH_COMPONENT(Name)                                                   \
public:                                                                      \
    static constexpr std::string_view kTypeName = #Name;                     \
    std::string_view typeName() const override { return kTypeName; }        \
                                                                             \
private:

}  // namespace th
