// Ad, toast, dialog, link and analytics commands: the sandbox ad networks and the headless
// platform records. Each prints one line; lists print as one-line JSON.
#include <nlohmann/json.hpp>

#include "console/command_table.h"
#include "console/console_session.h"
#include "engine/runtime.h"
#include "platform/dialog_service.h"
#include "platform/game_analytics.h"
#include "platform/link_opener.h"
#include "platform/sandbox_ad_world.h"
#include "platform/toast_service.h"

namespace th::console {

namespace {

// Looks a service up by its type. A run may lack the service, so each caller here tests the
// pointer for null and turns null into a failed reply.
template <class T>
T* service(ConsoleSession& s) {
    return s.runtime().services().find<T>();
}

// dump() without an indent stays on one line, and a line break inside an item is escaped, so the
// reply remains a single line.
std::string jsonList(const std::vector<std::string>& items) { return nlohmann::json(items).dump(); }

// A record's list as printed: the list itself, or, once the record has let older entries go to
// keep its bound, {"dropped":N,"newest":[...]} so a reader sees that the list is not complete.
template <class Json>
std::string recordList(const Json& list, std::size_t dropped) {
    // The shape of the reply depends on the count: ["a","b"] with nothing dropped prints as that
    // array, with 3 dropped as {"dropped":3,"newest":["a","b"]}. A reader has to accept both an
    // array and an object.
    if (dropped == 0) return list.dump();
    nlohmann::ordered_json shown = {{"dropped", dropped}, {"newest", list}};
    return shown.dump();
}

// Shared wording for a run without a SandboxAdWorld service.
Reply noSandbox() { return fail("no sandbox ad networks in this run"); }

// NETWORK KIND at args[from], args[from + 1].
std::string parseNetworkKind(Args args, std::size_t from, AdNetwork& network, AdKind& kind) {
    // Both words are read without a size check, so the caller must have tested the word count
    // first. An empty result means success; any other text is the reason for the refusal.
    auto n = parseAdNetwork(args[from]);
    if (!n) return "unknown network '" + args[from] + "' (googleads, ironsrcads or unityads)";
    auto k = parseAdKind(args[from + 1]);
    if (!k) return "unknown kind '" + args[from + 1] + "' (interstitial, rewarded or banner)";
    // The outputs are written only once both words have parsed. After an error they are still
    // unset, which is why the callers return at once.
    network = *n;
    kind = *k;
    return {};
}

// A form is chosen by its first word together with the exact word count. `ads ready googleads` has
// two words where three are needed, so it matches no branch and ends at the usage line.
Reply ads(ConsoleSession& s, Args args) {
    static const std::string kUsage =
        "ads fill NETWORK KIND on|off | latency SECONDS | ready NETWORK KIND | showing | close | finish | skip | "
        "fail NETWORK KIND | banner | calls [clear]";
    if (args.empty()) return usage(kUsage);
    // The service is looked up before the form is checked, so without it an unknown form also gets
    // the sandbox failure. Only a bare `ads` gets the usage first.
    SandboxAdWorld* world = service<SandboxAdWorld>(s);
    if (!world) return noSandbox();
    const std::string& what = args[0];
    // Left without a value on purpose of parseNetworkKind: only a branch that has called it with
    // success may read these two.
    AdNetwork network;
    AdKind kind;
    if (what == "fill" && args.size() == 4) {
        if (auto error = parseNetworkKind(args, 1, network, kind); !error.empty()) return fail(error);
        // Any word but on or off is refused instead of counting as off. A bad network or kind is
        // reported before a bad switch word.
        if (args[3] != "on" && args[3] != "off") return usage("ads fill NETWORK KIND on|off");
        world->setFill(network, kind, args[3] == "on");
        return ok();
    }
    if (what == "latency" && args.size() == 2) {
        float seconds = 0;
        // Both ends of the range are allowed: 0 and 3600 pass, 3600.5 is refused and the latency
        // stays as it was.
        if (!parseFloat(args[1], seconds) || seconds < 0 || seconds > 3600)
            return fail("latency takes seconds from 0 to 3600, got '" + args[1] + "'");
        world->setLatency(seconds);
        return ok();
    }
    // The two forms share their argument shape but not their effect: ready only asks and answers
    // true or false, while fail changes what the next show of that pair does.
    if ((what == "ready" || what == "fail") && args.size() == 3) {
        if (auto error = parseNetworkKind(args, 1, network, kind); !error.empty()) return fail(error);
        if (what == "ready") return flag(world->ready(network, kind));
        world->failNextShow(network, kind);
        return ok();
    }
    if (what == "showing" && args.size() == 1) {
        // An empty screen is an ordinary answer, not an error, so a script can ask at any time.
        const auto& screen = world->screen();
        if (!screen) return answer("none");
        return answer(std::string(adNetworkName(screen->network)) + " " + std::string(adKindName(screen->kind)));
    }
    // These three act on the ad now showing. The world's false result becomes a failure that names
    // what was needed on screen.
    if (what == "close" && args.size() == 1) return world->close() ? ok() : fail("no ad on screen");
    if (what == "finish" && args.size() == 1) return world->finish() ? ok() : fail("no video on screen");
    if (what == "skip" && args.size() == 1) return world->skip() ? ok() : fail("no rewarded video on screen");
    if (what == "banner" && args.size() == 1) return answer(world->bannerState());
    if (what == "calls" && args.size() == 1)
        return answer(recordList(nlohmann::json(world->calls()), world->droppedCalls()));
    if (what == "calls" && args.size() == 2 && args[1] == "clear") {
        world->clearCalls();
        return ok();
    }
    return usage(kUsage);
}

Reply analytics(ConsoleSession& s, Args args) {
    // This is the record of ad events. The handler of the same name for `analytics queue` is local
    // to its own source file and reads a different service.
    auto* record = service<RecordingGameAnalytics>(s);
    if (!record) return fail("no analytics record in this run");
    if (args.size() == 1 && args[0] == "clear") {
        record->clear();
        return ok();
    }
    if (!args.empty()) return usage("analytics [clear]");
    // In the order of the event's four values.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // The list begins as an empty array, so a record without events prints [] and not null.
    // ordered_json keeps the keys in the order written, where plain json would sort them.
    for (const auto& e : record->events())
        list.push_back({{"action", e.action}, {"type", e.type}, {"network", e.network}, {"placement", e.placement}});
    return answer(recordList(list, record->dropped()));
}

// Prints the recorded toasts or clears them. Clearing is tested first, so any words still left at
// the second check are a usage error.
Reply toasts(ConsoleSession& s, Args args) {
    auto* record = service<RecordedToasts>(s);
    if (!record) return fail("no toast record in this run");
    if (args.size() == 1 && args[0] == "clear") {
        record->clear();
        return ok();
    }
    if (!args.empty()) return usage("toasts [clear]");
    return answer(recordList(nlohmann::json(record->shown()), record->dropped()));
}

// Shows the open dialogs without answering them; `dialog` is the command that changes the queue.
Reply dialogs(ConsoleSession& s, Args args) {
    auto* queue = service<DialogQueue>(s);
    if (!queue) return fail("no dialogs in this run");
    if (!args.empty()) return usage("dialogs");
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& d : queue->open())
        list.push_back({{"title", d.request.title}, {"message", d.request.message}, {"yes", d.request.yes},
                        {"no", d.request.no}});
    return answer(list.dump());
}

Reply dialog(ConsoleSession& s, Args args) {
    auto* queue = service<DialogQueue>(s);
    if (!queue) return fail("no dialogs in this run");
    if (args.size() != 1 || (args[0] != "yes" && args[0] != "no")) return usage("dialog yes|no");
    // The check above let only yes and no through, so not yes means no here. The command cannot
    // name a dialog: the answer goes to the oldest one, and false from the queue means there was
    // none.
    if (!queue->answerOldest(args[0] == "yes" ? DialogAnswer::Yes : DialogAnswer::No)) return fail("no dialog is open");
    return ok();
}

// The links are printed as a bare array in every case, with no dropped count and no clear form.
Reply links(ConsoleSession& s, Args args) {
    auto* record = service<RecordingLinkOpener>(s);
    if (!record) return fail("no link record in this run");
    if (!args.empty()) return usage("links");
    return answer(jsonList(record->opened));
}

// Needs no optional service, unlike the other commands of this group: the pause state is set on
// the runtime itself.
Reply app(ConsoleSession& s, Args args) {
    if (args.size() != 1 || (args[0] != "pause" && args[0] != "resume")) return usage("app pause|resume");
    s.runtime().setApplicationPaused(args[0] == "pause");
    return ok();
}

}  // namespace

// The usage text of `ads` also stands in ads() as kUsage, and the two must be changed together.
void addAdCommands(CommandTable& table) {
    table.add("ads",
              "ads fill NETWORK KIND on|off | latency SECONDS | ready NETWORK KIND | showing | close | finish | "
              "skip | fail NETWORK KIND | banner | calls [clear]",
              ads);
    // add() replaces an entry of the same name, so this must run before addEngagementCommands,
    // which wraps the entry. In the other order this line would drop the `analytics queue` form.
    table.add("analytics", "analytics [clear]", analytics);
    table.add("toasts", "toasts [clear]", toasts);
    table.add("dialogs", "dialogs", dialogs);
    table.add("dialog", "dialog yes|no", dialog);
    table.add("links", "links", links);
    table.add("app", "app pause|resume", app);
}

}  // namespace th::console
