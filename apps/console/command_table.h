// The console's commands by name: each group of commands adds its own to one table.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace th::console {

class ConsoleSession;

// What a command prints: its answer, `ok`, or (error set) the reason it failed.
struct Reply {
    std::string text;
    bool error = false;
};

inline Reply ok() { return {"ok", false}; }
inline Reply answer(std::string text) { return {std::move(text), false}; }
inline Reply fail(std::string why) { return {std::move(why), true}; }
// `true` or `false`.
inline Reply flag(bool value) { return {value ? "true" : "false", false}; }

// The words after the command name.
using Args = std::span<const std::string>;
using Handler = std::function<Reply(ConsoleSession&, Args)>;

class CommandTable {
public:
    struct Command {
        std::string usage;  // shown when the arguments do not fit
        Handler run;
        std::string notes;  // added to the usage by `help COMMAND`, when there is more to say
    };

    void add(std::string name, std::string usage, Handler run, std::string notes = {}) {
        commands_[std::move(name)] = {std::move(usage), std::move(run), std::move(notes)};
    }
    const Command* find(std::string_view name) const {
        auto it = commands_.find(name);
        return it == commands_.end() ? nullptr : &it->second;
    }
    const std::map<std::string, Command, std::less<>>& all() const { return commands_; }

private:
    std::map<std::string, Command, std::less<>> commands_;
};

// Each command group, in its own file.
void addSceneCommands(CommandTable& table);       // scene, frames, advance, timescale, restart, quit
void addReflectionCommands(CommandTable& table);  // call, get, set
void addWidgetCommands(CommandTable& table);      // press, toggle, slider, active, text, exists
void addObjectCommands(CommandTable& table);      // find, pos, localpos, teleport
void addPrefsCommands(CommandTable& table);       // prefs
void addInputCommands(CommandTable& table);       // input
void addLogCommands(CommandTable& table);         // log
void addScreenCommands(CommandTable& table);      // screenshot
void addEngagementCommands(CommandTable& table);  // reminders, push, mail, analytics
void addSettingsCommands(CommandTable& table);    // settings
void addDeviceCommands(CommandTable& table);      // device id
void addGhostCommands(CommandTable& table);       // ghost info, ghost clear
void addWaitCommands(CommandTable& table);        // wait (real time)
void addAdCommands(CommandTable& table);          // ads, analytics, toasts, dialogs, dialog, links, app

// Helpers shared by the groups.
Reply usage(const std::string& text);
bool parseInt(std::string_view text, int& out);
// Finite numbers only.
bool parseFloat(std::string_view text, float& out);

}  // namespace th::console
