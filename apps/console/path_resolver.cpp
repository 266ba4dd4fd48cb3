// Name and path resolution for console commands.
#include "console/path_resolver.h"

#include <charconv>

#include "engine/behaviour.h"
#include "engine/reflection.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"

namespace th::console {

namespace {

// Takes the text only when from_chars reads it to the last character: "12" gives 12, while "12x",
// "-1", " 1" and a number too large for size_t are refused. After "12x" out already holds 12, so
// callers must not use it when this returns false.
bool parseIndex(std::string_view text, std::size_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string displayName(const TypeTarget& t) {
    return t.k == 0 ? t.name : t.name + "#" + std::to_string(t.k);
}

// The names under which a type registers its one instance.
constexpr const char* kRegisteredInstanceFields[] = {"mee", "instance", "_instance"};

Behaviour* registeredInstance(const TypeInfo& info) {
    for (const char* name : kRegisteredInstanceFields) {
        const FieldInfo* field = info.field(name);
        // The read below passes a null owner, which suits a static field only, so instance fields
        // are passed over together with missing and array ones.
        if (!field || !field->isStatic || field->isArray) continue;
        const FieldReading reading = field->read(nullptr, 0);
        Behaviour* b = reading.behaviour;
        // A field may hold a behaviour with another type name or one whose object is about to be
        // destroyed; the search then goes on to the next name.
        if (b && b->typeName() == info.name() && !b->object().markedForDestruction()) return b;
    }
    return nullptr;
}

// The first behaviour of the type in the scene (or among survivors), active or not.
Behaviour* firstOfType(Runtime& runtime, std::string_view typeName) {
    // Returning from the callback does not end forEachObject, so the check of found makes the
    // calls after a match do nothing. Without it a later object would replace the first match.
    Behaviour* found = nullptr;
    runtime.forEachObject([&](SceneObject& object) {
        if (found) return;
        for (const auto& c : object.components()) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (b && b->typeName() == typeName) {
                found = b;
                return;
            }
        }
    });
    return found;
}

}  // namespace

// Resets target first, so nothing from an earlier lookup stays in it. "Shop#2" gives name Shop and
// k 2, "#2" has no name, and "Shop#" is a bad number because parseIndex refuses empty text.
std::string lookupType(Runtime& runtime, std::string_view typeText, TypeTarget& target) {
    target = {};
    const auto hash = typeText.find('#');
    target.name = std::string(typeText.substr(0, hash));
    if (target.name.empty()) return "missing type name";
    if (hash != std::string_view::npos) {
        std::size_t k = 0;
        // The upper bound keeps the cast to int below within range.
        if (!parseIndex(typeText.substr(hash + 1), k) || k > 1'000'000)
            return "bad instance number in '" + std::string(typeText) + "'";
        target.k = int(k);
    }
    target.instance = runtime.findBehaviour(target.name, target.k);
    const TypeInfo* registered = TypeRegistry::global().find(target.name);
    // A K above 0 counts active behaviours, which neither fallback does, so "Shop#2" with fewer
    // than three active ones keeps a null instance.
    if (!target.instance && target.k == 0) {
        if (registered) target.instance = registeredInstance(*registered);
        if (!target.instance) target.instance = firstOfType(runtime, target.name);
    }
    // A live instance knows its own names even when its type was never registered up front.
    target.info = target.instance ? target.instance->typeInfo() : registered;
    // Success promises info but not instance: a registered type that is absent from the scene
    // passes here, and callers must check instance themselves.
    if (!target.info)
        return target.instance ? target.name + " has no reachable names" : "unknown type " + target.name;
    return {};
}

std::string noInstance(const TypeTarget& target) {
    return target.k == 0 ? "no " + target.name + " in the scene" : "no active " + displayName(target);
}

Resolved resolvePath(Runtime& runtime, std::string_view path) {
    if (path.empty()) return {nullptr, "empty path"};
    if (path.front() != '@') {
        if (SceneObject* object = runtime.findPath(path)) return {object, {}};
        return {nullptr, "no object at " + std::string(path)};
    }

    const std::string_view named = path.substr(1);
    // The type part ends at the first dot; without a dot, npos makes the substr below take all of
    // the text.
    const auto dot = named.find('.');
    TypeTarget target;
    if (auto error = lookupType(runtime, named.substr(0, dot), target); !error.empty())
        return {nullptr, error};
    if (dot == std::string_view::npos) {
        if (!target.instance) return {nullptr, noInstance(target)};
        return {&target.instance->object(), {}};
    }

    std::string_view fieldName = named.substr(dot + 1);
    std::size_t index = 0;
    bool indexed = false;
    if (const auto open = fieldName.find('['); open != std::string_view::npos) {
        // For "slots[3]" open is 5 and the size 8, so one character is read from position 6.
        // Testing for the closing bracket first keeps the length from wrapping round on "slots[",
        // and "slots[]" fails in parseIndex.
        if (fieldName.back() != ']' ||
            !parseIndex(fieldName.substr(open + 1, fieldName.size() - open - 2), index))
            return {nullptr, "bad index in '" + std::string(path) + "'"};
        fieldName = fieldName.substr(0, open);
        indexed = true;
    }
    const FieldInfo* field = target.info->field(fieldName);
    if (!field) return {nullptr, target.name + " has no field " + std::string(fieldName)};
    // This check waits until the field is known, because a static field can be read without an
    // instance.
    if (!field->isStatic && !target.instance) return {nullptr, noInstance(target)};
    Behaviour* owner = field->isStatic ? nullptr : target.instance;
    // Both mismatches end here: an index on a plain field and an array field without one. From
    // here on, index is 0 for a plain field.
    if (field->isArray != indexed)
        return {nullptr, indexed ? target.name + "." + std::string(fieldName) + " is not an array"
                                 : target.name + "." + std::string(fieldName) + " is an array: give [INDEX]"};
    if (indexed && index >= field->size(owner))
        return {nullptr, "index " + std::to_string(index) + " out of range (" +
                             std::to_string(field->size(owner)) + " entries)"};
    const FieldReading reading = field->read(owner, index);
    // The object decides first; the text only tells an empty reference from a value of another
    // kind, so that the two get different messages.
    if (reading.object) return {reading.object, {}};
    if (reading.text == "none") return {nullptr, target.name + "." + std::string(fieldName) + " is empty"};
    return {nullptr, target.name + "." + std::string(fieldName) + " is not a scene object or widget"};
}

}  // namespace th::console
