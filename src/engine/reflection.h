// What a behaviour type lets the engine reach by name: operations (for delayed calls, buttons,
// the console), routines started by name, instance and static fields, and a statics reset.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace th {

class Behaviour;
class SceneObject;
class Routine;

enum class ArgKind { None, Int, Float, String, Bool };
using Arg = std::variant<std::monostate, int, float, std::string, bool>;

const char* argKindName(ArgKind kind);
// Parses console text into an argument of the given kind; false when it does not parse.
bool parseArg(ArgKind kind, std::string_view text, Arg& out);

struct OperationInfo {
    std::string name;
    // The kind of the one argument (of the first, for operations that take several).
    ArgKind arg = ArgKind::None;
    // Calls with one argument; the further arguments of a longer operation take their defaults.
    std::function<void(Behaviour&, const Arg&)> invoke;
    // Operations of two or more arguments: every kind in order, and the call taking them all.
    std::vector<ArgKind> args;
    std::function<void(Behaviour&, std::span<const Arg>)> invokeAll;
};

struct RoutineInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<Routine(Behaviour&, const Arg&)> start;
};

// What a field read gives: the console text ("int 5", "text \"03:07\"", "none") and, for
// wired references, the scene object they point at.
struct FieldReading {
    std::string text;
    SceneObject* object = nullptr;
    // For a reference to a behaviour (a registered instance, say): the behaviour itself.
    Behaviour* behaviour = nullptr;
};

struct FieldInfo {
    std::string name;
    bool isStatic = false;
    bool isArray = false;
    // Number of entries of an array field (1 for plain fields).
    std::function<std::size_t(Behaviour*)> size;
    std::function<FieldReading(Behaviour*, std::size_t index)> read;
    // Empty string on success, otherwise why the text was refused.
    std::function<std::string(Behaviour*, std::size_t index, std::string_view text)> write;
};

class TypeInfo {
public:
    explicit TypeInfo(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    const OperationInfo* operation(std::string_view name) const;
    const RoutineInfo* routine(std::string_view name) const;
    const FieldInfo* field(std::string_view name) const;
    const std::vector<OperationInfo>& operations() const { return operations_; }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    void resetStatics() const {
        for (const auto& reset : staticResets_) reset();
    }

    std::vector<OperationInfo> operations_;
    std::vector<RoutineInfo> routines_;
    std::vector<FieldInfo> fields_;
    std::vector<std::function<void()>> staticResets_;

private:
    std::string name_;
};

// Every described type of the process, by name.
class TypeRegistry {
public:
    static TypeRegistry& global();

    const TypeInfo* find(std::string_view name) const;
    void add(const TypeInfo* info);
    // Puts every registered static back to its default, as in a fresh process.
    void resetAllStatics() const;
    std::vector<const TypeInfo*> all() const;

private:
    std::map<std::string, const TypeInfo*, std::less<>> types_;
};

}  // namespace th
