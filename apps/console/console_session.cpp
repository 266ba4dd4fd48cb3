// The console session: runtime life (start, restart, quit) and dispatch of one line.
#include "console/console_session.h"

#include <charconv>
#include <cmath>
#include <exception>

#include "console/line_parser.h"
#include "engine/prefs_store.h"
#include "engine/reflection.h"
#include "engine/runtime.h"

namespace th::console {

namespace {

// What the console prints for a reply, kept to one line.
std::string printed(const Reply& reply) {
    // The prefix is added before flattening, and `expect` compares against this same output. A
    // reply of a, line break, b comes out as four characters: a, backslash, n, b.
    std::string out = reply.error ? "error: " + reply.text : reply.text;
    std::string flat;
    flat.reserve(out.size());
    for (char c : out) {
        if (c == '\n')
            flat += "\\n";
        else if (c == '\r')
            flat += "\\r";
        else
            flat += c;
    }
    return flat;
}

}  // namespace

Reply usage(const std::string& text) { return fail("usage: " + text); }

// Leaves out untouched on failure, so a default set by the caller survives a bad argument.
bool parseInt(std::string_view text, int& out) {
    Arg arg;
    if (!parseArg(ArgKind::Int, text, arg)) return false;
    out = std::get<int>(arg);
    return true;
}

bool parseFloat(std::string_view text, float& out) {
    Arg arg;
    if (!parseArg(ArgKind::Float, text, arg)) return false;
    out = std::get<float>(arg);
    return true;
}

// The order matters: the log sink is attached before anything runs, so lines from the first start
// are counted; the commands are registered; then statics left by an earlier session in this
// process are cleared, and only then does the first runtime start.
ConsoleSession::ConsoleSession(std::string storePath, Installer install)
    : storePath_(std::move(storePath)), install_(std::move(install)), log_(std::make_unique<LogCapture>()) {
    // The session keeps its own capture so `log count` counts from its start, whatever else
    // in the process clears the shared one.
    LogCapture* capture = log_.get();
    // The sink holds a bare pointer into log_, so it must be removed before log_ is destroyed; the
    // destructor does that.
    logSink_ = Log::addSink([capture](LogLevel level, std::string_view text) { capture->add(level, text); });
    addSceneCommands(commands_);
    addReflectionCommands(commands_);
    addWidgetCommands(commands_);
    addObjectCommands(commands_);
    addPrefsCommands(commands_);
    addInputCommands(commands_);
    addLogCommands(commands_);
    addScreenCommands(commands_);
    addSettingsCommands(commands_);
    addDeviceCommands(commands_);
    addGhostCommands(commands_);
    addWaitCommands(commands_);
    addAdCommands(commands_);
    addEngagementCommands(commands_);  // after the ad commands: `analytics queue` joins `analytics`
    TypeRegistry::global().resetAllStatics();
    start();
}

// The runtime goes first, while the sink can still record what it logs on the way out. Statics are
// reset once no runtime is left to use them, and the sink is removed before the members, log_
// among them, are destroyed.
ConsoleSession::~ConsoleSession() {
    runtime_.reset();
    TypeRegistry::global().resetAllStatics();
    Log::removeSink(logSink_);
}

// Opens the store from its path each time, so a restart reads back what the previous runtime
// committed. The installer must run before the scene count is read, since it is what registers the
// scenes; with no scenes the runtime stays up with nothing loaded.
void ConsoleSession::start() {
    runtime_ = std::make_unique<Runtime>(PrefsStore::open(storePath_));
    if (install_) install_(*runtime_);
    if (runtime_->sceneCount() > 0 && runtime_->loadScene(0)) runtime_->finishFrameNow();
}

void ConsoleSession::restart() {
    // Dropped explicitly because the assignment in start() would build the new runtime, and open
    // the store, while the old one was still alive.
    runtime_.reset();
    TypeRegistry::global().resetAllStatics();
    start();
}

// The unsaved count is taken after shutdown and before the reset, because the preferences are
// reached through the runtime. A second call finds no runtime and returns 0.
std::size_t ConsoleSession::quit() {
    if (!runtime_) return 0;
    runtime_->shutdown();
    const std::size_t unsaved = runtime_->prefs().unsavedKeys();
    runtime_.reset();
    return unsaved;
}

// Exceptions from a command become failed replies, so one bad command does not end the session.
std::string ConsoleSession::execute(std::string_view line) {
    bool blank = false;
    Reply reply;
    try {
        reply = run(line, blank);
    } catch (const std::exception& e) {
        reply = fail(std::string("exception: ") + e.what());
    } catch (...) {
        reply = fail("exception");
    }
    // Returns before lastFailed_ is touched, so a comment line after a failed command does not
    // hide the failure.
    if (blank) return {};
    lastFailed_ = reply.error;
    return printed(reply);
}

Reply ConsoleSession::run(std::string_view line, bool& blank) {
    ParsedLine parsed = parseLine(line);
    // Checked before the empty test: a parse error also comes with no words, and an unterminated
    // quote would otherwise pass for a blank line.
    if (!parsed.error.empty()) return fail(parsed.error);
    if (parsed.words.empty()) {
        blank = true;
        return {};
    }
    return dispatch(parsed.words);
}

// Needs at least one word; run() and the `expect` branch both make sure of it. `help` and `expect`
// are handled here rather than in the table, and so still answer after the session has quit.
Reply ConsoleSession::dispatch(Args words) {
    const std::string& name = words.front();
    const Args args = words.subspan(1);
    if (name == "help") {
        if (args.size() == 1) {
            if (const CommandTable::Command* command = commands_.find(args[0]))
                return answer(command->notes.empty() ? command->usage : command->usage + ": " + command->notes);
            if (args[0] == "expect") return answer("expect EXPECTED COMMAND [ARGS...]");
        }
        std::string list = "commands:";
        for (const auto& [command, entry] : commands_.all()) list += " " + command;
        return answer(list + " expect help (help COMMAND for its usage)");
    }
    if (name == "expect") {
        // expect EXPECTED COMMAND...: runs the command and checks what it would print.
        if (args.size() < 2) return usage("expect EXPECTED COMMAND [ARGS...]");
        if (args[1] == "expect") return fail("expect cannot check another expect");
        // Compares the printed form, so a script can check for failures: `expect "error: unknown
        // command 'x' (try help)" x` replies ok, and strict mode carries on. An exception in the
        // inner command skips the comparison and reaches execute().
        const std::string got = printed(dispatch(args.subspan(1)));
        if (got == args[0]) return ok();
        return fail("expected " + args[0] + ", got " + got);
    }
    if (!runtime_) return fail("the session has quit");
    const CommandTable::Command* command = commands_.find(name);
    if (!command) return fail("unknown command '" + name + "' (try help)");
    return command->run(*this, args);
}

}  // namespace th::console
