// Remote game data: downloads this game's data document at start-up, applies it to the ad
// policy's configuration, decides whether the network counts as available, and leaves the first
// scene for the menu, or through the menu promotion with the common document.
#pragma once

#include <memory>
#include <string>

#include "engine/describe.h"
#include "remote/remote_document.h"

namespace th {

class WebRequest;
namespace remote {
class DocumentRequest;
}

class JsonReader : public Behaviour {
    TH_BEHAVIOUR(JsonReader)
public:
    static void describe(TypeBuilder<JsonReader>& b);
    static void resetStatics();

    static Ref<JsonReader> _instance;
    // True once the game data document arrived without a transport error; false after one.
    static bool IsNetAvailable;

    // Addresses of the two documents; the first scene sets them from the operator settings.
    std::string Json_MGameUrl;
    std::string Json_CommonUrl;

    void onCreate() override;

    // Starts DownloadGameData and returns at once.
    void StartData();
    Routine DownloadGameData();
    Routine DownloadCommonGameData();

private:
    enum class Document { Game, Common };
    // Applies what the worker mapped from the body; false (and the error line) when it stopped.
    bool applyDocument(const remote::DocumentRequest& request, Document which);
    void logDownloadError(const WebRequest& request);
    // Where the start-up goes when a document did not lead anywhere: the menu, ads started.
    void leaveForMenu();
    void hideLogo();
    void loadMenu();
};

}  // namespace th
