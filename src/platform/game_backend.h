// The game backend: custom-id login with account creation, and the title's data map. Answers
// arrive on the main thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace th {

class WebClient;

using TitleData = std::map<std::string, std::string>;

class GameBackend {
public:
    virtual ~GameBackend() = default;
    virtual void setTitleId(std::string titleId) = 0;
    // onSuccess gets the player id; onFailure a report in which outside text (answer bodies) is
    // escaped for a log line and cut.
    virtual void loginWithCustomId(const std::string& customId, bool createAccount,
                                   std::function<void(const std::string& playerId)> onSuccess,
                                   std::function<void(const std::string& report)> onFailure) = 0;
    // All title data; the map is absent when the backend has none. Refused before a successful
    // login: an error line and no callback.
    virtual void getTitleData(std::function<void(const std::optional<TitleData>&)> onSuccess,
                              std::function<void(const std::string& report)> onFailure) = 0;
    virtual bool loggedIn() const = 0;
};

// Speaks the backend protocol over the engine's web requests:
//   POST {base}/login      {"titleId","customId","createAccount"} -> 200 {"playerId","sessionTicket"}
//   POST {base}/title-data {"titleId","sessionTicket"}            -> 200 {"data":{...}|null}
class HttpGameBackend : public GameBackend {
public:
    HttpGameBackend(WebClient& web, std::string baseUrl);

    void setTitleId(std::string titleId) override { titleId_ = std::move(titleId); }
    void loginWithCustomId(const std::string& customId, bool createAccount,
                           std::function<void(const std::string&)> onSuccess,
                           std::function<void(const std::string&)> onFailure) override;
    void getTitleData(std::function<void(const std::optional<TitleData>&)> onSuccess,
                      std::function<void(const std::string&)> onFailure) override;
    bool loggedIn() const override { return !session_->ticket.empty(); }

private:
    // Shared with answers still in flight, so a late answer never reaches a destroyed client.
    struct Session {
        std::string ticket;
    };
    std::string endpoint(const char* path) const;

    WebClient& web_;
    std::string baseUrl_;
    std::string titleId_;
    std::shared_ptr<Session> session_ = std::make_shared<Session>();
};

// Reads a title-data answer body; nothing when it is not {"data": {string: string} | null}.
// present is false for {"data": null}.
bool parseTitleDataAnswer(const std::string& body, std::optional<TitleData>& data, std::string* error);

}  // namespace th
