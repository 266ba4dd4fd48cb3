// Backend login and title data: logs the device in when its scene starts (creating the account
// on first use), then asks for the title data and maps it onto the ad policy's configuration.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/describe.h"
#include "platform/game_backend.h"

namespace th {

class PlayFabManager : public Behaviour {
    TH_BEHAVIOUR(PlayFabManager)
public:
    static void describe(TypeBuilder<PlayFabManager>& b);
    static void resetStatics();

    static std::string PlayFabUserID;
    static bool IsNetAvailable;  // true after a successful login

    std::string mPlayFabId;  // the backend's title id; the first scene sets it from the settings
    std::vector<std::string> resultaMydata;

    void onStart() override;

    void callPlayFab();
    void ClientGetTitleData();
    // The title data's answer, mapped in the key table's order.
    void OnTitleData(const std::optional<TitleData>& data);

private:
    void OnLoginSuccess(const std::string& playerId);
    void OnLoginFailure(const std::string& report);
    GameBackend* backend();
};

}  // namespace th
