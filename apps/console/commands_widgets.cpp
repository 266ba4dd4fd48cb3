// Widget commands: press, toggle, slider, active, text, exists.
#include "console/command_table.h"
#include "console/console_session.h"
#include "console/path_resolver.h"
#include "engine/describe.h"
#include "engine/runtime.h"
#include "engine/widgets.h"

namespace th::console {

namespace {

// The widget of type W on the object at path, which a player could reach: the object must be
// active in the hierarchy.
template <class W>
std::string reachWidget(ConsoleSession& s, const std::string& path, W*& widget) {
    Resolved r = resolvePath(s.runtime(), path);
    // An empty return string means success. The widget pointer is written before the activity
    // check, so on an "is inactive" error it is already set, and callers may use it only when the
    // string is empty.
    if (!r.object) return r.error;
    widget = r.object->get<W>();
    if (!widget) return "no " + std::string(W::kTypeName) + " on " + path;
    if (!r.object->activeInHierarchy()) return path + " is inactive";
    return {};
}

// Reaches the button through reachWidget, where the type of the pointer passed in selects Button
// as W. A button that is not interactable gets its own message; the second refusal is for press()
// itself returning false.
Reply press(ConsoleSession& s, Args args) {
    if (args.size() != 1) return usage("press PATH");
    Button* button = nullptr;
    if (auto error = reachWidget(s, args[0], button); !error.empty()) return fail(error);
    if (!button->interactable) return fail("button " + args[0] + " is not interactable");
    if (!button->press()) return fail("button " + args[0] + " could not be pressed");
    return ok();
}

// The state word is checked before the path is resolved and must be exactly on or off, so `ON`
// gets the usage text even when the path is wrong too.
Reply toggle(ConsoleSession& s, Args args) {
    if (args.size() != 2 || (args[1] != "on" && args[1] != "off")) return usage("toggle PATH on|off");
    Toggle* toggle = nullptr;
    if (auto error = reachWidget(s, args[0], toggle); !error.empty()) return fail(error);
    toggle->setIsOn(args[1] == "on");
    return ok();
}

Reply slider(ConsoleSession& s, Args args) {
    float value = 0;
    // The size test comes first so that args[1] is read only when it exists.
    if (args.size() != 2 || !parseFloat(args[1], value)) return usage("slider PATH VALUE");
    Slider* slider = nullptr;
    if (auto error = reachWidget(s, args[0], slider); !error.empty()) return fail(error);
    slider->setValue(value);  // clamped to the slider's range, as a drag would be
    return ok();
}

// Resolves the path directly instead of through reachWidget, which would turn an inactive object
// into an error when that is the answer asked for. A path that does not resolve is still an error,
// not a false flag.
Reply active(ConsoleSession& s, Args args) {
    if (args.size() != 1) return usage("active PATH");
    Resolved r = resolvePath(s.runtime(), args[0]);
    if (!r.object) return fail(r.error);
    return flag(r.object->activeInHierarchy());
}

Reply text(ConsoleSession& s, Args args) {
    if (args.size() != 1) return usage("text PATH");
    Resolved r = resolvePath(s.runtime(), args[0]);
    if (!r.object) return fail(r.error);
    const Text* label = r.object->get<Text>();
    if (!label) return fail("no Text on " + args[0]);
    return answer(th::quoted(label->text));
}

Reply exists(ConsoleSession& s, Args args) {
    if (args.size() != 1) return usage("exists PATH");
    // The resolver's error text is dropped: whatever the reason a path gives no object, the answer
    // is false and the command itself succeeds.
    return flag(resolvePath(s.runtime(), args[0]).object != nullptr);
}

}  // namespace

void addWidgetCommands(CommandTable& table) {
    table.add("press", "press PATH", press);
    table.add("toggle", "toggle PATH on|off", toggle);
    table.add("slider", "slider PATH VALUE", slider);
    table.add("active", "active PATH", active);
    table.add("text", "text PATH", text);
    table.add("exists", "exists PATH", exists);
}

}  // namespace th::console
