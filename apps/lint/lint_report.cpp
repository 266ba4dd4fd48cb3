// Building the linter's report on the game's walk and tables.
#include "lint/lint_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/describe.h"
#include "engine/outside_input.h"
#include "platform/game_backend.h"
#include "remote/config_mapping.h"
#include "remote/remote_document.h"

namespace th::lint {

namespace {

using namespace th::remote;
using th::outside::escapeForLog;

// A value in quotes, escaped for the terminal.
std::string shown(const std::string& text) { return th::quoted(escapeForLog(text)); }

std::string joinWrites(const std::vector<FieldWrite>& writes) {
    std::string out;
    for (const FieldWrite& w : writes) out += (out.empty() ? "" : ", ") + w.shown();
    return out;
}

// Gives only the tail of a report line: the callers put the key before it, add the newline and
// raise the status to 1. Without a near enough key the hint is left out.
std::string unknownKey(const std::string& key, const std::vector<std::string>& known) {
    std::string line = "unknown key, ignored";
    if (auto near = nearestKey(key, known)) line += " (did you mean " + shown(*near) + "?)";
    return line;
}

// Any kind but Game is treated as Common here, so title data must not be passed in; lint sends it
// to lintTitle.
Report lintDocument(const std::string& body, Kind kind) {
    Report r;
    r.text = kind == Kind::Game ? "game data document\n" : "common game data document\n";
    if (kind == Kind::Common)
        r.text += "  (applied only when the game document sets needMenuAd \"yes\" and showexternalad \"null\")\n";
    const auto& known = kind == Kind::Game ? gameDocumentKeys() : commonDocumentKeys();
    std::size_t count = 0;
    // The callback's return value steers the walk: a reason ends it at this entry, nullopt goes on
    // to the next. A stop without an entry number is reported as being at the root.
    const auto stop = walkDocument(body, [&](const DocumentEntry& e) -> std::optional<std::string> {
        ++count;
        std::string line = "  entry " + std::to_string(e.index + 1) + " " + shown(e.key) + ": ";
        const Verdict v = kind == Kind::Game ? mapGameEntry(e) : mapCommonEntry(e);
        // The line begun for this entry is dropped; the reason comes out through `stop` and is
        // printed once, after the walk.
        if (v.outcome == Outcome::Stop) return v.reason;
        if (v.outcome == Outcome::Applied) {
            line += "sets " + escapeForLog(joinWrites(v.writes), th::outside::kMaxLogLineBytes);
        } else if (kind == Kind::Common &&
                   std::find(gameDocumentKeys().begin(), gameDocumentKeys().end(), e.key) != gameDocumentKeys().end()) {
            // Told apart from a misspelled key, because the key is a real one that sits in the
            // wrong document; it still counts as a warning.
            line += "a game document key, ignored in the common document";
            r.status = std::max(r.status, 1);
        } else {
            line += unknownKey(e.key, known);
            r.status = std::max(r.status, 1);
        }
        r.text += line + "\n";
        return std::nullopt;
    });
    if (stop) {
        // Entry indexes start at 0 and are shown from 1, as in the entry lines: index 2 reads
        // "entry 3".
        const std::string where = stop->entry ? "entry " + std::to_string(*stop->entry + 1) : std::string("the root");
        r.text += "  STOP at " + where + ": " + escapeForLog(stop->reason) + "\n";
        r.text += "  the game applies the entries before it, none after, and goes on to the menu\n";
        r.status = 2;
    } else {
        r.text += "  " + std::to_string(count) + (count == 1 ? " entry" : " entries") + ", all read\n";
    }
    return r;
}

// Works in three passes: gets the map out of the text, reports the steps mapTitleData took with
// it, then goes over the whole map again for keys the title-data table does not know. A stop in
// the first pass returns at once; one in the second still lets the unknown keys be listed.
Report lintTitle(const std::string& text) {
    Report r;
    r.text = "title data\n";
    // Measured on the raw text, so a document nested too deep is turned away before a tree is
    // built from it.
    if (th::outside::jsonNestingDepth(text) > th::outside::kMaxJsonDepth) {
        r.text += "  STOP: nested deeper than " + std::to_string(th::outside::kMaxJsonDepth) + " levels\n";
        r.status = 2;
        return r;
    }
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    std::optional<TitleData> data;
    std::string error;
    // A bare map is linted as the backend would answer it. Wrapped as text: copying or
    // serialising the tree recurses once per nesting level.
    const std::string_view bare = text.rfind("\xEF\xBB\xBF", 0) == 0 ? std::string_view(text).substr(3) : text;
    // An object whose only member is "data" already has the answer's shape and passes unchanged. A
    // byte order mark is cut off only when wrapping, since in the middle of the text it would not
    // be valid JSON.
    const std::string answer = root.is_object() && root.size() == 1 && root.contains("data")
                                   ? text
                                   : "{\"data\":" + std::string(bare) + "}";
    // The unwrapped text must parse by itself, because wrapping can hide an error: {},"a":1 is not
    // JSON, but inside the wrapper it becomes {"data":{},"a":1}, which is.
    if (root.is_discarded() || !parseTitleDataAnswer(answer, data, &error)) {
        r.text += "  STOP: " + (root.is_discarded() ? std::string("not JSON") : escapeForLog(error)) + "\n";
        r.status = 2;
        return r;
    }
    if (!data) {
        r.text += "  no map: only the log line and the ad start run\n";
        return r;
    }
    const TitleMapping m = mapTitleData(*data);
    for (const TitleStep& step : m.steps) {
        std::string line = "  " + shown(step.key) + " = " + shown(step.value) + ": ";
        if (!step.verdict.writes.empty()) line += "sets " + escapeForLog(joinWrites(step.verdict.writes), th::outside::kMaxLogLineBytes);
        else if (step.split) line += "split into " + std::to_string(step.split->size()) + " parts, nothing set";
        if (step.startsPicture) line += "; starts the promotion picture download";
        r.text += line + "\n";
        if (step.verdict.outcome == Outcome::Stop) {
            r.text += "  STOP at " + shown(step.key) + ": " + escapeForLog(step.verdict.reason) +
                      "; later keys, the log line and the ad start do not run\n";
            r.status = 2;
        }
    }
    const auto& known = titleDataKeys();
    for (const auto& [key, value] : *data) {
        // "externalimage" is tested by name beside the table, as in detectKind, so it is not
        // reported as unknown.
        if (std::find(known.begin(), known.end(), key) != known.end() || key == "externalimage") continue;
        r.text += "  " + shown(key) + ": " + unknownKey(key, known) + "\n";
        // max keeps the 2 of an earlier STOP; a plain assignment would lower it to a warning.
        r.status = std::max(r.status, 1);
    }
    return r;
}

}  // namespace

std::optional<Kind> kindNamed(const std::string& name) {
    if (name == "game") return Kind::Game;
    if (name == "common") return Kind::Common;
    if (name == "title") return Kind::Title;
    return std::nullopt;
}

// Content decides before the name: first the {"data": ...} wrapper, then a flat map with a
// title-data key, and only then the file name. Text nested too deep is replaced by null and text
// that is not JSON is discarded; neither is an object, so both fall through to the name.
Kind detectKind(const std::string& fileName, const std::string& text) {
    const auto root = th::outside::jsonNestingDepth(text) > th::outside::kMaxJsonDepth
                          ? nlohmann::json(nullptr)
                          : nlohmann::json::parse(text, nullptr, false);
    if (root.is_object() && root.size() == 1 && root.contains("data") && (root["data"].is_object() || root["data"].is_null()))
        return Kind::Title;
    if (root.is_object() && !root.empty()) {
        // A flat map of strings is title data only when it names a title-data key: a game
        // document whose first member is not a list is flat too.
        const auto& titleKeys = titleDataKeys();
        // One value that is not a string clears `flat` for good, while one matching key is enough
        // for `namesTitleKey`. A near miss counts as a match, so a map whose only title key is
        // misspelled is still linted as title data and gets its hint.
        bool flat = true, namesTitleKey = false;
        for (const auto& [k, v] : root.items()) {
            flat = flat && v.is_string();
            namesTitleKey = namesTitleKey || k == "externalimage" ||
                            std::find(titleKeys.begin(), titleKeys.end(), k) != titleKeys.end() ||
                            nearestKey(k, titleKeys).has_value();
        }
        if (flat && namesTitleKey) return Kind::Title;
    }
    // Only the last path component is searched: "common/game.json" is a game document,
    // "game/common.json" a common one.
    const auto slash = fileName.find_last_of('/');
    const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    return base.find("common") != std::string::npos ? Kind::Common : Kind::Game;
}

// Returns the reason for a failure, or an empty string when `text` holds the file.
std::string readLintFile(const std::string& path, std::string& text) {
    return th::outside::readBoundedFile(path, th::outside::kMaxDocumentBytes, text);
}

Report lint(const std::string& text, Kind kind) { return kind == Kind::Title ? lintTitle(text) : lintDocument(text, kind); }

}  // namespace th::lint
