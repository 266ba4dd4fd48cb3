// The backend protocol over HTTP(S). Answers are parsed on the web worker (a title-data answer
// may be a megabyte): the main thread gets the player id and ticket, or the map, ready to use.
#include "platform/game_backend.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/outside_input.h"
#include "engine/web_request.h"

namespace th {

using Json = nlohmann::json;

namespace {

// An answer body as it may appear in a failure report: escaped and cut.
std::string shownBody(const std::string& body) { return outside::escapeForLog(body); }

// The body is parsed in onBodyArrived, and the completion handler set in loginWithCustomId only
// reads the fields. wellFormed stays false on every early return, so one flag tells the handler
// whether the other two may be used.
class LoginRequest : public WebRequest {
public:
    bool wellFormed = false;
    std::string playerId, sessionTicket;

protected:
    void onBodyArrived(std::string& body) override {
        // Nesting is measured before the parser sees the text, so a body nested too deeply is
        // never parsed and ends as a malformed login answer.
        if (outside::jsonNestingDepth(body) > outside::kMaxJsonDepth) return;
        // With exceptions off, invalid JSON gives a discarded value, which is not an object, so
        // the next test covers bad syntax as well as a wrong top-level type.
        const Json answer = Json::parse(body, nullptr, false);
        if (!answer.is_object()) return;
        const auto player = answer.find("playerId");
        const auto ticket = answer.find("sessionTicket");
        if (player == answer.end() || !player->is_string() || ticket == answer.end() || !ticket->is_string()) return;
        playerId = player->get<std::string>();
        sessionTicket = ticket->get<std::string>();
        // An empty ticket counts as malformed because loggedIn() takes an empty ticket to mean
        // that no login has succeeded.
        wellFormed = !sessionTicket.empty();
    }
};

// parsed and data answer different questions: parsed with an empty data is the valid answer
// {"data": null}, which getTitleData reports as a success without a map.
class TitleDataRequest : public WebRequest {
public:
    bool parsed = false;
    std::optional<TitleData> data;
    std::string error;

protected:
    void onBodyArrived(std::string& body) override { parsed = parseTitleDataAnswer(body, data, &error); }
};

}  // namespace

// Trailing slashes go because the paths given to endpoint() begin with one: a base ending in
// "api//" plus "/login" becomes "api/login".
HttpGameBackend::HttpGameBackend(WebClient& web, std::string baseUrl) : web_(web), baseUrl_(std::move(baseUrl)) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

std::string HttpGameBackend::endpoint(const char* path) const { return baseUrl_.empty() ? std::string() : baseUrl_ + path; }

void HttpGameBackend::loginWithCustomId(const std::string& customId, bool createAccount,
                                        std::function<void(const std::string&)> onSuccess,
                                        std::function<void(const std::string&)> onFailure) {
    const Json body{{"titleId", titleId_}, {"customId", customId}, {"createAccount", createAccount}};
    auto request = std::make_shared<LoginRequest>();
    web_.sendPost(request, endpoint("/login"), body.dump(), "application/json");
    std::weak_ptr<Session> session = session_;
    // The handler receives a plain WebRequest, so the typed pointer is captured to reach the
    // parsed fields. It is a raw pointer so that the handler does not own the request it is
    // attached to.
    request->whenDone([request = request.get(), session, onSuccess = std::move(onSuccess),
                       onFailure = std::move(onFailure)](const WebRequest& r) {
        if (r.transportError()) return onFailure(r.error());
        if (r.status() != 200) return onFailure("HTTP " + std::to_string(r.status()) + ": " + shownBody(r.body()));
        if (!request->wellFormed) return onFailure("malformed login answer: " + shownBody(r.body()));
        auto live = session.lock();
        if (!live) return;
        // The ticket is stored before onSuccess runs, so that callback can already call
        // getTitleData.
        live->ticket = request->sessionTicket;
        onSuccess(request->playerId);
    });
}

void HttpGameBackend::getTitleData(std::function<void(const std::optional<TitleData>&)> onSuccess,
                                   std::function<void(const std::string&)> onFailure) {
    if (!loggedIn()) {
        Log::error("Game backend: title data asked for before a successful login; request refused");
        return;
    }
    // The ticket is written into the body here, so a later login does not change a request already
    // sent.
    const Json body{{"titleId", titleId_}, {"sessionTicket", session_->ticket}};
    auto request = std::make_shared<TitleDataRequest>();
    web_.sendPost(request, endpoint("/title-data"), body.dump(), "application/json");
    request->whenDone([request = request.get(), onSuccess = std::move(onSuccess),
                       onFailure = std::move(onFailure)](const WebRequest& r) {
        if (r.transportError()) return onFailure(r.error());
        if (r.status() != 200) return onFailure(shownBody(r.body()));
        if (!request->parsed) return onFailure(outside::escapeForLog(request->error) + ": " + shownBody(r.body()));
        onSuccess(request->data);
    });
}

}  // namespace th
