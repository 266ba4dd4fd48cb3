// Declaring a behaviour type's reachable names. A behaviour class writes TH_BEHAVIOUR(Name) and,
// optionally, `static void describe(TypeBuilder<Name>& b)` listing its operations, routines,
// fields, static fields and statics reset.
#pragma once

#include <charconv>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/behaviour.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/reflection.h"
#include "engine/scene_object.h"
#include "engine/widgets.h"

namespace th {

struct TemplateDef;

std::string formatFloat(float value);
std::string quoted(std::string_view text);

namespace reflect {

// Picks the kind a parameter is parsed as. An enum travels as an Int, and whatever is neither a
// number nor a bool falls through to String.
template <class A>
constexpr ArgKind argKindOf() {
    using D = std::remove_cvref_t<A>;
    // bool is tested first because it is an integral type too and would otherwise be reported as
    // Int.
    if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<D>) return ArgKind::Float;
    else return ArgKind::String;
}

// Unpacks an Arg into a parameter type without throwing: an Arg of another kind gives the type's
// default. A float 2.5 passed for an int parameter becomes 0, not 2, and an int 1 passed for a
// bool becomes false. The callers strip const and references from A first, so a value is returned,
// not a reference to something local.
template <class A>
A argAs(const Arg& arg) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) return std::holds_alternative<bool>(arg) && std::get<bool>(arg);
    else if constexpr (std::is_integral_v<D>) return std::holds_alternative<int>(arg) ? D(std::get<int>(arg)) : D{};
    else if constexpr (std::is_enum_v<D>) return std::holds_alternative<int>(arg) ? D(std::get<int>(arg)) : D{};
    else if constexpr (std::is_floating_point_v<D>) {
        if (std::holds_alternative<float>(arg)) return D(std::get<float>(arg));
        // The one conversion between kinds: a whole number written for a float parameter arrives
        // as an int, so 3 becomes 3.0 instead of the default 0.
        if (std::holds_alternative<int>(arg)) return D(std::get<int>(arg));
        return D{};
    } else return std::holds_alternative<std::string>(arg) ? std::get<std::string>(arg) : std::string{};
}

template <class V>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {
    using Target = U;
};
template <class V>
struct IsVector : std::false_type {};
template <class U>
struct IsVector<std::vector<U>> : std::true_type {
    using Element = U;
};
// Shared read-only definitions with a name, such as templates.
template <class V>
struct IsNamedDef : std::false_type {};
template <class U>
struct IsNamedDef<std::shared_ptr<const U>> : std::true_type {};

// Turns a field into text made of a kind word and the value, such as "int 3" or "bool true". The
// branches are tried in order, so bool must stay ahead of the integral test. Handles also pass on
// pointers to what they refer to, so the reader can go on from there.
template <class V>
FieldReading readValue(const V& value) {
    if constexpr (std::is_same_v<V, bool>) return {value ? "bool true" : "bool false"};
    else if constexpr (std::is_integral_v<V>) return {"int " + std::to_string(value)};
    else if constexpr (std::is_enum_v<V>) return {"int " + std::to_string(int(value))};
    else if constexpr (std::is_floating_point_v<V>) return {"float " + formatFloat(float(value))};
    else if constexpr (std::is_same_v<V, std::string>) return {"string " + ::th::quoted(value)};
    else if constexpr (std::is_same_v<V, Vec3>)
        return {"vec3 " + formatFloat(value.x) + " " + formatFloat(value.y) + " " + formatFloat(value.z)};
    else if constexpr (std::is_same_v<V, Color>)
        return {"color " + formatFloat(value.r) + " " + formatFloat(value.g) + " " + formatFloat(value.b) + " " +
                formatFloat(value.a)};
    else if constexpr (std::is_same_v<V, std::shared_ptr<const TemplateDef>>)
        return {value ? "template " + ::th::quoted(value->name) : std::string("none")};
    else if constexpr (IsNamedDef<V>::value)
        return {value ? "template " + ::th::quoted(value->name) : std::string("none")};
    else if constexpr (IsRef<V>::value) {
        auto* target = value.get();
        // A handle whose target is destroyed reads the same as one that was never set.
        if (!target) return {"none"};
        using Target = typename IsRef<V>::Target;
        // How much a handle passes on depends on its target: a scene object gives itself, a
        // behaviour gives its object and itself, and any other target gives just the object it
        // sits on.
        if constexpr (std::is_same_v<Target, SceneObject>)
            return {std::string("active ") + (target->activeInHierarchy() ? "true" : "false"), target};
        else if constexpr (std::is_base_of_v<Behaviour, Target>)
            return {target->stateReading(), &target->object(), target};
        else
            return {target->stateReading(), &target->object()};
    } else {
        // The condition depends on V, so the assertion fires only when this branch is instantiated
        // for an unsupported type; a plain false could be rejected for every use.
        static_assert(sizeof(V) == 0, "field type the console cannot read");
    }
}

// Parses text into value and returns an empty string on success, otherwise the message to show.
// Parsing goes through a local Arg, so a refused text leaves the value as it was.
template <class V>
std::string writeValue(V& value, std::string_view text) {
    if constexpr (std::is_same_v<V, bool>) {
        Arg arg;
        if (!parseArg(ArgKind::Bool, text, arg)) return "expected true or false";
        value = std::get<bool>(arg);
    } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
        Arg arg;
        if (!parseArg(ArgKind::Int, text, arg)) return "expected an integer";
        value = V(std::get<int>(arg));
    } else if constexpr (std::is_floating_point_v<V>) {
        Arg arg;
        if (!parseArg(ArgKind::Float, text, arg)) return "expected a number";
        value = V(std::get<float>(arg));
    } else if constexpr (std::is_same_v<V, std::string>) {
        // One surrounding pair of quotes is dropped, so "a b" in quotes stores a b and an empty
        // pair stores an empty string. The length test keeps a lone quote character from counting
        // as both ends. Escapes inside are not undone.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
        value = std::string(text);
    } else {
        return "this field cannot be set from text";
    }
    return {};
}

}  // namespace reflect

// Fills a TypeInfo through chained calls, each adding one entry. The stored lambdas take a
// Behaviour and static_cast it to T without a check, so an entry must be invoked only on an
// instance of T or of a class derived from it.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Operations may be declared on a base class of T (an adapter base and its policy).
    template <class R, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& op(std::string name, R (C::*fn)()) {
        info_.operations_.push_back({std::move(name), ArgKind::None,
                                     [fn](Behaviour& b, const Arg&) { (static_cast<T&>(b).*fn)(); }, {}, {}});
        return *this;
    }
    template <class R, class C, class A>
        requires std::is_base_of_v<C, T>
    TypeBuilder& op(std::string name, R (C::*fn)(A)) {
        info_.operations_.push_back(
            {std::move(name), reflect::argKindOf<A>(),
             [fn](Behaviour& b, const Arg& arg) { (static_cast<T&>(b).*fn)(reflect::argAs<std::remove_cvref_t<A>>(arg)); },
             {}, {}});
        return *this;
    }
    // Two or more parameters. The entry can be called in two ways: invokeAll takes the whole
    // argument list, while invoke takes one Arg like the simpler operations do, which is the form
    // DelayedCalls uses.
    template <class R, class C, class A1, class A2, class... As>
        requires std::is_base_of_v<C, T>
    TypeBuilder& op(std::string name, R (C::*fn)(A1, A2, As...)) {
        OperationInfo info;
        info.name = std::move(name);
        info.arg = reflect::argKindOf<A1>();
        info.args = {reflect::argKindOf<A1>(), reflect::argKindOf<A2>(), reflect::argKindOf<As>()...};
        info.invokeAll = [fn](Behaviour& b, std::span<const Arg> args) {
            callWith<R, C, A1, A2, As...>(static_cast<T&>(b), fn, args, std::index_sequence_for<A1, A2, As...>{});
        };
        info.invoke = [fn](Behaviour& b, const Arg& first) {
            // Pads the single argument to the full count with empty Args, which argAs turns into
            // defaults: an operation taking (int, float, string) invoked with 7 runs as (7, 0,
            // "").
            std::vector<Arg> args(2 + sizeof...(As));
            args[0] = first;
            callWith<R, C, A1, A2, As...>(static_cast<T&>(b), fn, args, std::index_sequence_for<A1, A2, As...>{});
        };
        info_.operations_.push_back(std::move(info));
        return *this;
    }

    // Unlike an operation, whose result is discarded, a routine hands its Routine object back to
    // whoever invoked the entry.
    TypeBuilder& routine(std::string name, Routine (T::*fn)()) {
        info_.routines_.push_back(
            {std::move(name), ArgKind::None, [fn](Behaviour& b, const Arg&) { return (static_cast<T&>(b).*fn)(); }});
        return *this;
    }
    template <class A>
    TypeBuilder& routine(std::string name, Routine (T::*fn)(A)) {
        static_assert(!std::is_reference_v<A>,
                      "take routine arguments by value: the routine outlives the call that passes them");
        info_.routines_.push_back({std::move(name), reflect::argKindOf<A>(), [fn](Behaviour& b, const Arg& arg) {
                                       return (static_cast<T&>(b).*fn)(reflect::argAs<std::remove_cvref_t<A>>(arg));
                                   }});
        return *this;
    }

    // Gives plain and vector members the same size, read and write interface. The lambdas keep the
    // member pointer rather than an address, so one entry serves every instance of T.
    template <class V, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& field(std::string name, V C::*member) {
        FieldInfo f;
        f.name = std::move(name);
        if constexpr (reflect::IsVector<V>::value) {
            f.isArray = true;
            // Asked anew on each call, because the vector may grow or shrink after the type has
            // been described.
            f.size = [member](Behaviour* b) { return (static_cast<T*>(b)->*member).size(); };
            f.read = [member](Behaviour* b, std::size_t i) {
                const auto& v = static_cast<T*>(b)->*member;
                using Element = typename reflect::IsVector<V>::Element;
                // The cast turns a std::vector<bool> proxy into the plain value.
                return i < v.size() ? reflect::readValue(static_cast<const Element&>(v[i])) : FieldReading{"none"};
            };
            f.write = [member](Behaviour* b, std::size_t i, std::string_view text) -> std::string {
                auto& v = static_cast<T*>(b)->*member;
                if (i >= v.size()) return "index out of range";
                // An element of std::vector<bool> is a proxy that cannot bind to writeValue's
                // reference, so a plain bool is written and copied back. After a failed parse the
                // copy still holds the old value, and storing it changes nothing.
                if constexpr (std::is_same_v<typename reflect::IsVector<V>::Element, bool>) {
                    bool value = v[i];
                    auto error = reflect::writeValue(value, text);
                    v[i] = value;
                    return error;
                } else {
                    return reflect::writeValue(v[i], text);
                }
            };
        } else {
            // A plain member counts as one element, and the index passed to read and write is
            // ignored.
            f.size = [](Behaviour*) { return std::size_t(1); };
            f.read = [member](Behaviour* b, std::size_t) { return reflect::readValue(static_cast<T*>(b)->*member); };
            f.write = [member](Behaviour* b, std::size_t, std::string_view text) {
                return reflect::writeValue(static_cast<T*>(b)->*member, text);
            };
        }
        info_.fields_.push_back(std::move(f));
        return *this;
    }

    // Keeps the pointer itself, so the variable must live as long as the TypeInfo, which
    // typeInfoOf never frees. The Behaviour argument goes unused, so reading or writing needs no
    // instance.
    template <class V>
    TypeBuilder& staticField(std::string name, V* variable) {
        FieldInfo f;
        f.name = std::move(name);
        f.isStatic = true;
        f.size = [](Behaviour*) { return std::size_t(1); };
        f.read = [variable](Behaviour*, std::size_t) { return reflect::readValue(*variable); };
        f.write = [variable](Behaviour*, std::size_t, std::string_view text) {
            return reflect::writeValue(*variable, text);
        };
        info_.fields_.push_back(std::move(f));
        return *this;
    }

    // A field the console reads but cannot set (a network object, a handle): read gives its text.
    TypeBuilder& readOnlyField(std::string name, std::function<std::string(const T&)> read) {
        FieldInfo f;
        f.name = std::move(name);
        f.size = [](Behaviour*) { return std::size_t(1); };
        f.read = [read](Behaviour* b, std::size_t) { return FieldReading{read(static_cast<const T&>(*b))}; };
        f.write = [](Behaviour*, std::size_t, std::string_view) { return std::string("this field is read-only"); };
        info_.fields_.push_back(std::move(f));
        return *this;
    }
    TypeBuilder& readOnlyStatic(std::string name, std::function<std::string()> read) {
        FieldInfo f;
        f.name = std::move(name);
        f.isStatic = true;
        f.size = [](Behaviour*) { return std::size_t(1); };
        f.read = [read](Behaviour*, std::size_t) { return FieldReading{read()}; };
        f.write = [](Behaviour*, std::size_t, std::string_view) { return std::string("this field is read-only"); };
        info_.fields_.push_back(std::move(f));
        return *this;
    }

    // Puts the type's statics back to their defaults (a fresh process).
    TypeBuilder& statics(std::function<void()> reset) {
        // Only stored here, not run; a type may add several resets.
        info_.staticResets_.push_back(std::move(reset));
        return *this;
    }

private:
    template <class R, class C, class... As, std::size_t... I>
    static void callWith(T& self, R (C::*fn)(As...), std::span<const Arg> args, std::index_sequence<I...>) {
        (self.*fn)(reflect::argAs<std::remove_cvref_t<As>>(I < args.size() ? args[I] : Arg{})...);
    }

    TypeInfo& info_;
};

// Builds the description on first use and returns the same object afterwards. It is never deleted,
// so references and pointers to it stay valid until the process ends. A describe function must not
// ask for its own type's info, because the static is still being initialised while it runs.
template <class T>
const TypeInfo& typeInfoOf() {
    static const TypeInfo* info = [] {
        auto* built = new TypeInfo(std::string(T::kTypeName));
        TypeBuilder<T> builder(*built);
        // The test also fails for a describe that is private or has another parameter type, and
        // the type is then registered with no entries and no error. A describe inherited from a
        // base that takes TypeBuilder<Base>& does not count either.
        if constexpr (requires { T::describe(builder); }) T::describe(builder);
        // Added after describe has run, so the registry receives a filled description.
        TypeRegistry::global().add(built);
        return built;
    }();
    return *info;
}

// Registers types up front, so their statics and names exist before any instance does.
template <class... T>
void registerTypes() {
    (typeInfoOf<T>(), ...);
}

// Finds overrides at compile time. Without one, &T::onUpdate names the member inherited from
// Behaviour and has its type; an override in T, or in a class between the two, changes the class
// in the pointer type and sets the bit. A type overriding just onUpdate and onGui gives
// kMomentUpdate | kMomentGui. The overrides must be accessible from here, or this does not
// compile.
template <class T>
constexpr std::uint8_t momentsOf() {
    std::uint8_t mask = 0;
    if (!std::is_same_v<decltype(&T::onUpdate), decltype(&Behaviour::onUpdate)>) mask |= kMomentUpdate;
    if (!std::is_same_v<decltype(&T::onFixedUpdate), decltype(&Behaviour::onFixedUpdate)>) mask |= kMomentFixedUpdate;
    if (!std::is_same_v<decltype(&T::onLateUpdate), decltype(&Behaviour::onLateUpdate)>) mask |= kMomentLateUpdate;
    if (!std::is_same_v<decltype(&T::onGui), decltype(&Behaviour::onGui)>) mask |= kMomentGui;
    return mask;
}

// Leaves the class in a private section, so a describe written after it needs its own public: to
// be found. A behaviour derived from another one must use the macro again: otherwise it inherits
// the parent's name, description and moments, and a callback that it alone overrides is missing
// from declaredMoments.
#define TH_BEHAVIOUR(Name)                                                                   \
public:                                                                                      \
    static constexpr std::string_view kTypeName = #Name;                                     \
    std::string_view typeName() const override { return kTypeName; }                        \
    const ::th::TypeInfo* typeInfo() const override { return &::th::typeInfoOf<Name>(); }   \
    std::uint8_t declaredMoments() const override { return ::th::momentsOf<Name>(); }       \
                                                                                             \
private:

}  // namespace th
