// The two download routines of the remote game data and the application of their entries.
#include "remote/json_reader.h"

#include "ads/ad_calls.h"
#include "ads/ad_data.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "engine/web_request.h"
#include "remote/config_mapping.h"
#include "remote/game_promotion.h"
#include "remote/load_image_data.h"

namespace th {

Ref<JsonReader> JsonReader::_instance;
bool JsonReader::IsNetAvailable = false;

void JsonReader::describe(TypeBuilder<JsonReader>& b) {
    b.staticField("_instance", &_instance)
        .staticField("IsNetAvailable", &IsNetAvailable)
        .field("Json_MGameUrl", &JsonReader::Json_MGameUrl)
        .field("Json_CommonUrl", &JsonReader::Json_CommonUrl)
        .op("StartData", &JsonReader::StartData)
        .routine("DownloadGameData", &JsonReader::DownloadGameData)
        .routine("DownloadCommonGameData", &JsonReader::DownloadCommonGameData)
        .statics(&JsonReader::resetStatics);
}

void JsonReader::resetStatics() {
    _instance = {};
    IsNetAvailable = false;
}

void JsonReader::onCreate() { _instance = ref<JsonReader>(); }

void JsonReader::StartData() { startRoutine(DownloadGameData()); }

void JsonReader::logDownloadError(const WebRequest& request) {
    Log::info("Download Error: " + request.error());
    // Nothing writes this key; the line names it for operators all the same.
    Log::info("Using stale data version: " + prefs().getString("LastDataDownloaded"));
}

bool JsonReader::applyDocument(const std::string& body, Document which) {
    const auto stop = remote::walkDocument(body, [which](const remote::DocumentEntry& e) -> std::optional<std::string> {
        Log::info("Data: " + e.key + " = " + (e.valueIsNull ? std::string("null") : e.value));
        const remote::Verdict v = which == Document::Game ? remote::mapGameEntry(e) : remote::mapCommonEntry(e);
        if (v.outcome == remote::Outcome::Stop) return v.reason;
        remote::applyWrites(v.writes);
        return std::nullopt;
    });
    if (!stop) return true;
    const std::string where = stop->entry ? "entry " + std::to_string(*stop->entry + 1) : std::string("the root");
    Log::error(std::string(which == Document::Game ? "Game data" : "Common game data") + " stopped at " + where +
               ": " + stop->reason + "; later entries are not applied");
    return false;
}

void JsonReader::hideLogo() {
    if (AdData* ad = AdData::mee.get())
        if (SceneObject* logo = ad->logo.get()) logo->setActive(false);
}

void JsonReader::loadMenu() {
    // The reader outlives the first scene: an answer that arrives after the start-up moved on
    // (the console or a test opened another scene) must not pull the player back to the menu.
    if (runtime().sceneIndex() == 0)
        runtime().loadScene(1);
    else
        Log::info("JsonReader: the first scene was already left; the menu is not loaded again");
}

void JsonReader::leaveForMenu() {
    hideLogo();
    loadMenu();
    if (AdData* ad = AdData::mee.get()) ad->StartIntilizeAds();
}

Routine JsonReader::DownloadGameData() {
    const std::string url = Json_MGameUrl;
    co_await EndOfFrame{};
    const std::shared_ptr<WebRequest> request = runtime().web().get(url);
    co_await WaitFor(request);
    if (request->transportError()) {
        IsNetAvailable = false;
        logDownloadError(*request);
        if (GamePromotion* promotion = GamePromotion::mee.get()) {
            promotion->ShowMenuAd();
        } else {
            // No promotion in this scene: the menu all the same, as the promotion would load it.
            hideLogo();
            loadMenu();
        }
        co_return;
    }
    IsNetAvailable = true;
    if (!applyDocument(request->body(), Document::Game)) {
        // The closing steps do not run for a stopped document; the start-up still reaches the menu.
        leaveForMenu();
        co_return;
    }
    if (AdData::NeedMenuAd == "yes") {
        startRoutine(DownloadCommonGameData());
    } else {
        leaveForMenu();
    }
}

Routine JsonReader::DownloadCommonGameData() {
    const std::string url = Json_CommonUrl;
    co_await EndOfFrame{};
    const std::shared_ptr<WebRequest> request = runtime().web().get(url);
    co_await WaitFor(request);
    if (request->transportError()) {
        logDownloadError(*request);
        leaveForMenu();
        co_return;
    }
    if (AdData::NeedMenuAd == "yes" && AdData::MenuAdUrl == "null") {
        if (!applyDocument(request->body(), Document::Common)) {
            leaveForMenu();
            co_return;
        }
    } else if (!remote::isJson(request->body())) {
        // Parsed only: the game document named the promoted game itself.
        Log::error("Common game data stopped at the root: the body is not JSON");
        leaveForMenu();
        co_return;
    }
    if (AdData::NeedMenuAd == "yes") {
        if (LoadImageData* loader = LoadImageData::mee.get())
            loader->LoadImageNow(AdData::MenuAdImage, AdData::MenuAd_Image);
    } else {
        hideLogo();
        loadMenu();
    }
    if (AdData* ad = AdData::mee.get()) ad->StartIntilizeAds();
}

}  // namespace th
