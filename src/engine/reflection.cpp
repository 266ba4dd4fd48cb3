// Argument parsing and the registry of described behaviour types.
#include "engine/reflection.h"

#include <charconv>
#include <cmath>

namespace th {

// Turns console text into typed arguments and looks up described types and their members by name.
// parseArg fills an Arg variant according to the requested kind. TypeRegistry maps names to
// TypeInfo pointers it does not own, and each TypeInfo searches its own lists; a miss gives null
// in these lookups.
const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "none";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::String: return "string";
        case ArgKind::Bool: return "bool";
    }
    return "none";
}

bool parseArg(ArgKind kind, std::string_view text, Arg& out) {
    switch (kind) {
        case ArgKind::None:
            out = std::monostate{};
            return text.empty();
        case ArgKind::Int: {
            int value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            // The whole text must be consumed: "12x" stops at x and fails, as do an empty text and
            // a number beyond int's range. out is then left untouched.
            if (ec != std::errc() || end != text.data() + text.size()) return false;
            out = value;
            return true;
        }
        case ArgKind::Float: {
            float value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            // from_chars accepts "inf" and "nan", so finiteness is checked separately.
            if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
            out = value;
            return true;
        }
        case ArgKind::String:
            out = std::string(text);
            return true;
        case ArgKind::Bool:
            if (text == "true" || text == "1" || text == "on") out = true;
            else if (text == "false" || text == "0" || text == "off") out = false;
            else return false;
            return true;
    }
    return false;
}

const OperationInfo* TypeInfo::operation(std::string_view name) const {
    // A linear scan with exact comparison; with duplicate names the first one added wins. The
    // pointer is valid until operations_ next changes.
    for (const auto& op : operations_)
        if (op.name == name) return &op;
    return nullptr;
}

const RoutineInfo* TypeInfo::routine(std::string_view name) const {
    for (const auto& r : routines_)
        if (r.name == name) return &r;
    return nullptr;
}

const FieldInfo* TypeInfo::field(std::string_view name) const {
    for (const auto& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

TypeRegistry& TypeRegistry::global() {
    // Built on the first call, so registration from another file's static initialisers finds it
    // ready.
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
}

// emplace keeps the existing entry, so a second type with the same name is ignored.
void TypeRegistry::add(const TypeInfo* info) { types_.emplace(info->name(), info); }

void TypeRegistry::resetAllStatics() const {
    for (const auto& [name, info] : types_) info->resetStatics();
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (const auto& [name, info] : types_) out.push_back(info);
    return out;
}

}  // namespace th
