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
    Behaviour* instance = nullptr;   // the k-th active behaviour of the type, if there is one
};

// Fills target from "Name" or "Name#K". Returns why it failed (unknown type, bad K), or empty.
// A known type without an active instance is not a failure: static fields need none.
std::string lookupType(Runtime& runtime, std::string_view typeText, TypeTarget& target);
// "no active Name" / "no active Name#K", for commands that need an instance.
std::string noInstance(const TypeTarget& target);

struct Resolved {
    SceneObject* object = nullptr;
    std::string error;  // why nothing was found, when object is null
};

// `Root/Child/Leaf` is a name path from a root object of the current scene (or a survivor).
// `@TYPE` is the object of the first active behaviour of TYPE, `@TYPE#K` of the K-th, and
// `@TYPE.FIELD` (or `@TYPE.FIELD[I]` for an array field) the object a reference field points at.
Resolved resolvePath(Runtime& runtime, std::string_view path);

}  // namespace th::console
