// Resolving the scene-object argument of a button operation called by name (console, scripts).
#pragma once

#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/runtime.h"

namespace th {

// The object at a '/'-separated path, or nullptr with a warning naming the caller.
inline SceneObject* objectAtPath(Runtime& runtime, const std::string& path, std::string_view caller) {
    SceneObject* object = runtime.findPath(path);
    if (!object) Log::warning(std::string(caller) + ": no object at " + path);
    return object;
}

}  // namespace th
