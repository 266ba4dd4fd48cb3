// Building the linter's report on the game's walk and tables.
#include "lint/lint_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/describe.h"
#include "platform/game_backend.h"
#include "remote/config_mapping.h"
#include "remote/remote_document.h"

namespace th::lint {

namespace {

using namespace th::remote;

std::string joinWrites(const std::vector<FieldWrite>& writes) {
    std::string out;
    for (const FieldWrite& w : writes) out += (out.empty() ? "" : ", ") + w.shown();
    return out;
}

std::string unknownKey(const std::string& key, const std::vector<std::string>& known) {
    std::string line = "unknown key, ignored";
    if (auto near = nearestKey(key, known)) line += " (did you mean " + th::quoted(*near) + "?)";
    return line;
}

Report lintDocument(const std::string& body, Kind kind) {
    Report r;
    r.text = kind == Kind::Game ? "game data document\n" : "common game data document\n";
    if (kind == Kind::Common)
        r.text += "  (applied only when the game document sets needMenuAd \"yes\" and showexternalad \"null\")\n";
    const auto& known = kind == Kind::Game ? gameDocumentKeys() : commonDocumentKeys();
    std::size_t count = 0;
    const auto stop = walkDocument(body, [&](const DocumentEntry& e) -> std::optional<std::string> {
        ++count;
        std::string line = "  entry " + std::to_string(e.index + 1) + " " + th::quoted(e.key) + ": ";
        const Verdict v = kind == Kind::Game ? mapGameEntry(e) : mapCommonEntry(e);
        if (v.outcome == Outcome::Stop) return v.reason;
        if (v.outcome == Outcome::Applied) {
            line += "sets " + joinWrites(v.writes);
        } else if (kind == Kind::Common &&
                   std::find(gameDocumentKeys().begin(), gameDocumentKeys().end(), e.key) != gameDocumentKeys().end()) {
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
        const std::string where = stop->entry ? "entry " + std::to_string(*stop->entry + 1) : std::string("the root");
        r.text += "  STOP at " + where + ": " + stop->reason + "\n";
        r.text += "  the game applies the entries before it, none after, and goes on to the menu\n";
        r.status = 2;
    } else {
        r.text += "  " + std::to_string(count) + (count == 1 ? " entry" : " entries") + ", all read\n";
    }
    return r;
}

Report lintTitle(const std::string& text) {
    Report r;
    r.text = "title data\n";
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    std::optional<TitleData> data;
    std::string error;
    // A bare map is linted as the backend would answer it. Wrapped as text: copying or
    // serialising the tree recurses once per nesting level.
    const std::string_view bare = text.rfind("\xEF\xBB\xBF", 0) == 0 ? std::string_view(text).substr(3) : text;
    const std::string answer = root.is_object() && root.size() == 1 && root.contains("data")
                                   ? text
                                   : "{\"data\":" + std::string(bare) + "}";
    if (root.is_discarded() || !parseTitleDataAnswer(answer, data, &error)) {
        r.text += "  STOP: " + (root.is_discarded() ? std::string("not JSON") : error) + "\n";
        r.status = 2;
        return r;
    }
    if (!data) {
        r.text += "  no map: only the log line and the ad start run\n";
        return r;
    }
    const TitleMapping m = mapTitleData(*data);
    for (const TitleStep& step : m.steps) {
        std::string line = "  " + th::quoted(step.key) + " = " + th::quoted(step.value) + ": ";
        if (!step.verdict.writes.empty()) line += "sets " + joinWrites(step.verdict.writes);
        else if (step.split) line += "split into " + std::to_string(step.split->size()) + " parts, nothing set";
        if (step.startsPicture) line += "; starts the promotion picture download";
        r.text += line + "\n";
        if (step.verdict.outcome == Outcome::Stop) {
            r.text += "  STOP at " + th::quoted(step.key) + ": " + step.verdict.reason +
                      "; later keys, the log line and the ad start do not run\n";
            r.status = 2;
        }
    }
    const auto& known = titleDataKeys();
    for (const auto& [key, value] : *data) {
        if (std::find(known.begin(), known.end(), key) != known.end() || key == "externalimage") continue;
        r.text += "  " + th::quoted(key) + ": " + unknownKey(key, known) + "\n";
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

Kind detectKind(const std::string& fileName, const std::string& text) {
    const auto root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_object() && root.size() == 1 && root.contains("data") && (root["data"].is_object() || root["data"].is_null()))
        return Kind::Title;
    if (root.is_object() && !root.empty()) {
        bool flat = true;
        for (const auto& [k, v] : root.items()) flat = flat && v.is_string();
        if (flat) return Kind::Title;
    }
    const auto slash = fileName.find_last_of('/');
    const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    return base.find("common") != std::string::npos ? Kind::Common : Kind::Game;
}

Report lint(const std::string& text, Kind kind) { return kind == Kind::Title ? lintTitle(text) : lintDocument(text, kind); }

}  // namespace th::lint
