// Preferences store commands: prefs get, set-int, set-float, set-string, has, dump.
#include "console/command_table.h"
#include "console/console_session.h"
#include "console/line_parser.h"
#include "engine/describe.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"

namespace th::console {

namespace {

constexpr const char* kUsage =
    "prefs get|has KEY | prefs set-int|set-float|set-string KEY VALUE | prefs dump";

// Answers with the type in front of the value, so the number 3, `int 3`, can be told from the text
// 3, which starts with `string`.
Reply get(PrefsStore& prefs, const std::string& key) {
    if (!prefs.has(key)) return answer("absent");
    // The store reads by type; its entry list is what tells which type the key holds.
    for (const PrefsEntry& e : prefs.entries()) {
        // The entries are searched one by one until the key matches; each known kind returns from
        // inside the switch.
        if (e.key != key) continue;
        switch (e.kind) {
            case PrefsKind::Int:
                return answer("int " + std::to_string(e.i));
            case PrefsKind::Float:
                return answer("float " + formatFloat(e.f));
            case PrefsKind::String:
                // The th:: prefix keeps lookup by argument type from also considering std::quoted
                // for a std::string.
                return answer("string " + th::quoted(e.s));
        }
    }
    // Reached when no entry gave an answer, so the function has a reply on every path.
    return answer("absent");
}

// Forms of one or two words are settled first. Past the size check below, args[1] is the key and
// args[2] exists for each set form.
Reply prefs(ConsoleSession& s, Args args) {
    PrefsStore& store = s.runtime().prefs();
    if (args.size() == 1 && args[0] == "dump") return answer(store.dumpJson());
    if (args.size() == 2 && args[0] == "get") return get(store, args[1]);
    if (args.size() == 2 && args[0] == "has") return flag(store.has(args[1]));
    if (args.size() < 3) return usage(kUsage);
    const std::string& key = args[1];
    // Must stand before the check for exactly three words: a text may hold spaces, and `prefs
    // set-string Name Big Wheel` has four words, of which the last two are the value.
    if (args[0] == "set-string") {
        store.setString(key, joinWords(args, 2));
        return ok();
    }
    if (args.size() != 3) return usage(kUsage);
    if (args[0] == "set-int") {
        int value = 0;
        // Parsing comes before the write, so a refused number leaves the stored value alone.
        if (!parseInt(args[2], value)) return fail("expected a 32-bit integer, got '" + args[2] + "'");
        store.setInt(key, value);
        return ok();
    }
    if (args[0] == "set-float") {
        float value = 0;
        if (!parseFloat(args[2], value)) return fail("expected a finite number, got '" + args[2] + "'");
        store.setFloat(key, value);
        return ok();
    }
    return usage(kUsage);
}

}  // namespace

void addPrefsCommands(CommandTable& table) { table.add("prefs", kUsage, prefs); }

}  // namespace th::console
