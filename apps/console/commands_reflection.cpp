// Reflection commands: call an operation or routine, get and set fields, static fields included.
#include "console/command_table.h"
#include "console/console_session.h"
#include "console/line_parser.h"
#include "console/path_resolver.h"
#include "engine/behaviour.h"
#include "engine/reflection.h"
#include "engine/runtime.h"

namespace th::console {

namespace {

// Registered as the notes of call, get and set alike, because all three find their target through
// lookupType.
const char* kInstanceRule =
    "TYPE is the active behaviour of that type when there is one, else the type's registered instance "
    "(its static mee, instance or _instance), else the first inactive one; TYPE#K is the K-th active one";

// Builds the refusal for one argument. `name` may be a longer label: parseCallArgs passes `jump
// argument 2`, which gives `jump argument 2 takes a number, got 'x'`.
std::string argError(ArgKind kind, const std::string& name, const std::string& text) {
    switch (kind) {
        case ArgKind::Int:
            return name + " takes an int (an enum by its number), got '" + text + "'";
        case ArgKind::Float:
            return name + " takes a number, got '" + text + "'";
        case ArgKind::Bool:
            return name + " takes true or false, got '" + text + "'";
        default:
            return name + " does not take '" + text + "'";
    }
}

// The argument of an operation or routine: none, or the rest of the words as one text.
std::string parseCallArg(ArgKind kind, const std::string& name, Args rest, Arg& arg) {
    // An operation without an argument still gets an Arg to be invoked with, the empty monostate;
    // extra words are refused, not ignored.
    if (kind == ArgKind::None) {
        if (!rest.empty()) return name + " takes no argument";
        arg = std::monostate{};
        return {};
    }
    // A text argument cannot be left out either: no words at all is an error for every kind that
    // takes a value.
    if (rest.empty())
        return name + (kind == ArgKind::Int ? " needs an " : " needs a ") + argKindName(kind) + " argument";
    const std::string text = joinWords(rest);
    // Only text may span several words. For an int, `1 2` is refused here, and the message quotes
    // both words.
    if (kind != ArgKind::String && rest.size() != 1) return argError(kind, name, text);
    if (!parseArg(kind, text, arg)) return argError(kind, name, text);
    return {};
}

// The arguments of an operation that takes several: one word each, in order; a final text
// argument may also be the rest of the line.
std::string parseCallArgs(const OperationInfo& op, Args rest, std::vector<Arg>& out) {
    // The list must not be empty, since back() needs an element; call() comes here only for
    // operations with two or more arguments.
    const std::size_t n = op.args.size();
    const bool textLast = op.args.back() == ArgKind::String;
    // Too few words are always wrong, too many only when the last argument is not text. For (int,
    // string), `3 hello big world` is accepted: 3 goes to the first and `hello big world` to the
    // second.
    if (rest.size() < n || (rest.size() > n && !textLast)) {
        std::string kinds;
        for (ArgKind kind : op.args) kinds += std::string(kinds.empty() ? "" : " ") + argKindName(kind);
        return op.name + " takes " + std::to_string(n) + " arguments (" + kinds + "), got " +
               std::to_string(rest.size());
    }
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Only the last argument takes the rest of the line. When the counts match, that rest is a
        // single word, so the join changes nothing for the other kinds.
        const std::string text = i + 1 == n ? joinWords(rest, i) : rest[i];
        if (!parseArg(op.args[i], text, out[i]))
            return argError(op.args[i], op.name + " argument " + std::to_string(i + 1), text);
    }
    return {};
}

// Resolves the type, then the name, then the arguments, and invokes only when all of them are
// good, so a refused call has run nothing on the target.
Reply call(ConsoleSession& s, Args args) {
    if (args.size() < 2) return usage("call TYPE[#K] OPERATION [ARG...]");
    TypeTarget target;
    if (auto error = lookupType(s.runtime(), args[0], target); !error.empty()) return fail(error);
    const std::string& name = args[1];
    const OperationInfo* op = target.info->operation(name);
    // A routine is looked for only when no operation has the name, so the operation wins if both
    // exist. From here on, at most one of the two pointers is set.
    const RoutineInfo* routine = op ? nullptr : target.info->routine(name);
    if (!op && !routine) return fail(target.name + " has no operation " + name);
    // lookupType can succeed without an instance. The name is checked first, so a misspelt
    // operation is reported even when no object of the type exists.
    if (!target.instance) return fail(noInstance(target));
    // Operations with several arguments are described by `args` and run through invokeAll; those
    // with none or one use `arg` and invoke, the same path that routines take.
    if (op && op->args.size() >= 2) {
        std::vector<Arg> all;
        if (auto error = parseCallArgs(*op, args.subspan(2), all); !error.empty()) return fail(error);
        op->invokeAll(*target.instance, all);
        return ok();
    }
    Arg arg;
    if (auto error = parseCallArg(op ? op->arg : routine->arg, name, args.subspan(2), arg); !error.empty())
        return fail(error);
    // An operation's call is not checked for a result, so it answers ok once it returns. A routine
    // can refuse to start, and for it ok means started, not finished.
    if (op) {
        op->invoke(*target.instance, arg);
    } else if (!target.instance->startRoutine(name, arg)) {
        return fail("routine " + name + " could not start");
    }
    return ok();
}

// Filled by findField and usable only after it returned an empty string; until then `field` may be
// null.
struct FieldTarget {
    const FieldInfo* field = nullptr;
    Behaviour* owner = nullptr;  // null for a static field
    std::string label;           // Type.field, for messages
};

std::string findField(ConsoleSession& s, const std::string& typeText, const std::string& fieldName,
                      FieldTarget& out) {
    TypeTarget target;
    if (auto error = lookupType(s.runtime(), typeText, target); !error.empty()) return error;
    out.field = target.info->field(fieldName);
    out.label = target.name + "." + fieldName;
    if (!out.field) return target.name + " has no field " + fieldName;
    // A static field can be read and written with no object of its type present; any other field
    // needs an instance.
    if (!out.field->isStatic && !target.instance) return noInstance(target);
    // The owner is dropped for a static field even when an instance was found, so null here always
    // goes with a static field.
    out.owner = out.field->isStatic ? nullptr : target.instance;
    return {};
}

// Index of an array field entry; plain fields take none.
std::string pickIndex(const FieldTarget& t, const std::string* text, std::size_t& index) {
    // Plain fields are read and written at index 0, so the output is set before any check.
    index = 0;
    const std::size_t size = t.field->size(t.owner);
    // A null `text` means that no index was given: fine for a plain field, an error for an array,
    // and the message tells the size so that the next try can fit.
    if (!text)
        return t.field->isArray
                   ? t.label + " is an array of " + std::to_string(size) + " entries: give an INDEX"
                   : std::string();
    if (!t.field->isArray) return t.label + " is not an array";
    int i = 0;
    if (!parseInt(*text, i) || i < 0) return "bad index '" + *text + "'";
    // The number is known not to be negative here, so the cast keeps its value. With 4 entries, 3
    // is the last index accepted.
    if (std::size_t(i) >= size)
        return "index " + *text + " out of range (" + std::to_string(size) + " entries)";
    index = std::size_t(i);
    return {};
}

Reply get(ConsoleSession& s, Args args) {
    if (args.size() < 2 || args.size() > 3) return usage("get TYPE[#K] FIELD [INDEX]");
    FieldTarget t;
    if (auto error = findField(s, args[0], args[1], t); !error.empty()) return fail(error);
    std::size_t index = 0;
    // The pointer tells pickIndex whether an index was given, so `get` on an array without one is
    // answered with the number of entries.
    if (auto error = pickIndex(t, args.size() == 3 ? &args[2] : nullptr, index); !error.empty())
        return fail(error);
    return answer(t.field->read(t.owner, index).text);
}

// The field must be found before the words can be divided, because only the field tells whether
// the third word is an index or the start of the value.
Reply set(ConsoleSession& s, Args args) {
    if (args.size() < 3) return usage("set TYPE[#K] FIELD [INDEX] VALUE");
    FieldTarget t;
    if (auto error = findField(s, args[0], args[1], t); !error.empty()) return fail(error);
    std::size_t index = 0;
    std::size_t valueAt = 2;
    // For an array, `set TYPE FIELD 1 5` writes 5 to entry 1. For a plain field the same words
    // make the value `1 5`, starting at the third word.
    if (t.field->isArray) {
        if (args.size() < 4) return usage("set TYPE[#K] FIELD INDEX VALUE (" + t.label + " is an array)");
        if (auto error = pickIndex(t, &args[2], index); !error.empty()) return fail(error);
        valueAt = 3;
    }
    std::string value = joinWords(args, valueAt);
    // The field writer drops one pair of surrounding quotes from a string; wrapping the value
    // means the text arrives exactly as given, even when it is itself quoted.
    if (t.field->read(t.owner, index).text.starts_with("string ")) value = "\"" + value + "\"";
    // The writer's own reason is passed on with Type.field in front, since the writer alone
    // decides whether the value fits.
    if (auto error = t.field->write(t.owner, index, value); !error.empty())
        return fail(t.label + ": " + error);
    return ok();
}

}  // namespace

void addReflectionCommands(CommandTable& table) {
    table.add("call", "call TYPE[#K] OPERATION [ARG...]", call, kInstanceRule);
    table.add("get", "get TYPE[#K] FIELD [INDEX]", get, kInstanceRule);
    table.add("set", "set TYPE[#K] FIELD [INDEX] VALUE", set, kInstanceRule);
}

}  // namespace th::console
