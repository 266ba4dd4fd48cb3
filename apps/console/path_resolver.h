// Turns console names into things of the running scene: `TYPE` / `TYPE#K` into a behaviour type
// and instance, and a PATH (`Root/Child/Leaf`, `@TYPE`, `@TYPE#K`, `@TYPE.FIELD`) into an object.
#pragma once

#include <string>
#include <string_view>

namespace th {
class Behaviour;
class Runtime;
class SceneObject;
class TypeInfo;
}  // namespace th

namespace th::console {

// A behaviour type named on the command line. K counts from 0, as the runtime's finds do, so
// `Name#0` is the same as `Name`.
struct TypeTarget {
    std::string name;
    int k = 0;
    const TypeInfo* info = nullptr;  // the type's reachable names
    // The k-th active behaviour of the type. For k = 0 with none active: the registered
    // instance (static `mee`, `instance` or `_instance`), else the first inactive behaviour, so
    // a QA script reaches a panel's behaviour while the panel is hidden.
    Behaviour* instance = nullptr;
};

// Fills target from "Name" or "Name#K". Returns why it failed (unknown type, bad K), or empty.
// A known type without any instance is not a failure: static fields need none.
std::string lookupType(Runtime& runtime, std::string_view typeText, TypeTarget& target);
// "no Name in the scene" / "no active Name#K", for commands that need an instance.
std::string noInstance(const TypeTarget& target);

struct Resolved {
    SceneObject* object = nullptr;
    std::string error;  // why nothing was found, when object is null
};

// `Root/Child/Leaf` is a name path from a root object of the current scene (or a survivor).
// `@TYPE` is the object of TYPE's behaviour as lookupType finds it, `@TYPE#K` of the K-th active, and
// `@TYPE.FIELD` (or `@TYPE.FIELD[I]` for an array field) the object a reference field points at.
Resolved resolvePath(Runtime& runtime, std::string_view path);

}  // namespace th::console
