// The backend protocol over HTTP(S).
#include "platform/game_backend.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/web_request.h"

namespace th {

using Json = nlohmann::json;

HttpGameBackend::HttpGameBackend(WebClient& web, std::string baseUrl) : web_(web), baseUrl_(std::move(baseUrl)) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

std::string HttpGameBackend::endpoint(const char* path) const { return baseUrl_.empty() ? std::string() : baseUrl_ + path; }

void HttpGameBackend::loginWithCustomId(const std::string& customId, bool createAccount,
                                        std::function<void(const std::string&)> onSuccess,
                                        std::function<void(const std::string&)> onFailure) {
    const Json body{{"titleId", titleId_}, {"customId", customId}, {"createAccount", createAccount}};
    auto request = web_.post(endpoint("/login"), body.dump(), "application/json");
    std::weak_ptr<Session> session = session_;
    request->whenDone([session, onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](const WebRequest& r) {
        if (r.transportError()) return onFailure(r.error());
        if (r.status() != 200) return onFailure("HTTP " + std::to_string(r.status()) + ": " + r.body());
        const Json answer = Json::parse(r.body(), nullptr, false);
        if (!answer.is_object() || !answer.contains("playerId") || !answer["playerId"].is_string() ||
            !answer.contains("sessionTicket") || !answer["sessionTicket"].is_string() ||
            answer["sessionTicket"].get<std::string>().empty())
            return onFailure("malformed login answer: " + r.body());
        auto live = session.lock();
        if (!live) return;
        live->ticket = answer["sessionTicket"].get<std::string>();
        onSuccess(answer["playerId"].get<std::string>());
    });
}

void HttpGameBackend::getTitleData(std::function<void(const std::optional<TitleData>&)> onSuccess,
                                   std::function<void(const std::string&)> onFailure) {
    if (!loggedIn()) {
        Log::error("Game backend: title data asked for before a successful login; request refused");
        return;
    }
    const Json body{{"titleId", titleId_}, {"sessionTicket", session_->ticket}};
    auto request = web_.post(endpoint("/title-data"), body.dump(), "application/json");
    request->whenDone([onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](const WebRequest& r) {
        if (r.transportError()) return onFailure(r.error());
        if (r.status() != 200) return onFailure(r.body());
        std::optional<TitleData> data;
        std::string error;
        if (!parseTitleDataAnswer(r.body(), data, &error)) return onFailure(error + ": " + r.body());
        onSuccess(data);
    });
}

}  // namespace th
