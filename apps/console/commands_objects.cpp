// Object commands: find tag, pos, localpos, teleport.
#include "console/command_table.h"
#include "console/console_session.h"
#include "console/path_resolver.h"
#include "engine/describe.h"
#include "engine/physics.h"
#include "engine/runtime.h"

namespace th::console {

namespace {

// Three words with single spaces, in the order that `teleport PATH X Y Z` takes them, so a printed
// position can be passed back as it stands.
std::string xyz(Vec3 v) { return formatFloat(v.x) + " " + formatFloat(v.y) + " " + formatFloat(v.z); }

Reply find(ConsoleSession& s, Args args) {
    if (args.size() != 2 || args[0] != "tag") return usage("find tag TAG");
    SceneObject* found = s.runtime().findWithTag(args[1]);
    // An unused tag is an ordinary answer, `none`, not an error; a path that does not resolve in
    // the other commands is a failure.
    return answer(found ? found->path() : std::string("none"));
}

// Serves both `pos` and `localpos`; the flag picks the usage text and which of the transform's two
// positions is printed.
Reply position(ConsoleSession& s, Args args, bool local) {
    if (args.size() != 1) return usage(local ? "localpos PATH" : "pos PATH");
    Resolved r = resolvePath(s.runtime(), args[0]);
    if (!r.object) return fail(r.error);
    const Transform& t = r.object->transform();
    return answer(xyz(local ? t.localPosition() : t.position()));
}

Reply teleport(ConsoleSession& s, Args args) {
    Vec3 to;
    // Three words with `to` in the middle select the object form; otherwise exactly four words
    // with three numbers are needed. The size test comes first, so args[3] is read only when it
    // exists.
    const bool toObject = args.size() == 3 && args[1] == "to";
    if (!toObject && (args.size() != 4 || !parseFloat(args[1], to.x) || !parseFloat(args[2], to.y) ||
                      !parseFloat(args[3], to.z)))
        return usage("teleport PATH X Y Z | teleport PATH to PATH2");
    // Both paths are resolved before anything moves, so a bad goal leaves the first object where
    // it was.
    Resolved r = resolvePath(s.runtime(), args[0]);
    if (!r.object) return fail(r.error);
    if (toObject) {
        Resolved goal = resolvePath(s.runtime(), args[2]);
        if (!goal.object) return fail(goal.error);
        // Takes the goal's position(), not its localPosition(), so the two objects need not share
        // a parent.
        to = goal.object->transform().position();
    }
    // A body moves with its object, so the physics world takes the new place as its own.
    if (RigidBody* body = r.object->get<RigidBody>())
        body->teleport(to);
    else
        r.object->transform().setPosition(to);
    return ok();
}

}  // namespace

// A Handler has two parameters and position() has three, so lambdas fix the flag for `pos` and
// `localpos`.
void addObjectCommands(CommandTable& table) {
    table.add("find", "find tag TAG", find);
    table.add("pos", "pos PATH", [](ConsoleSession& s, Args a) { return position(s, a, false); });
    table.add("localpos", "localpos PATH", [](ConsoleSession& s, Args a) { return position(s, a, true); });
    table.add("teleport", "teleport PATH X Y Z | teleport PATH to PATH2", teleport);
}

}  // namespace th::console
