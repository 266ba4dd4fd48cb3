// The two download routines of the remote game data and the application of their entries.
#include "remote/json_reader.h"

#include "ads/ad_calls.h"
#include "ads/ad_data.h"
#include "engine/log.h"
#include "engine/outside_input.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "engine/web_request.h"
#include "remote/config_mapping.h"
#include "remote/document_request.h"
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
    Log::info("Download Error: " + outside::escapeForLog(request.error()));
    // Nothing writes this key; the line names it for operators all the same.
    Log::info("Using stale data version: " + prefs().getString("LastDataDownloaded"));
}

bool JsonReader::applyDocument(const remote::DocumentRequest& request, Document which) {
    const remote::DocumentRequest::Result& result = request.result();
    remote::applyWrites(result.writes);
    if (!result.stop) return true;
    const auto& stop = *result.stop;
    const std::string where = stop.entry ? "entry " + std::to_string(*stop.entry + 1) : std::string("the root");
    Log::error(std::string(which == Document::Game ? "Game data" : "Common game data") + " stopped at " + where +
               ": " + outside::escapeForLog(stop.reason) + "; later entries are not applied");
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
    // Walked and mapped on the web worker; this routine applies the result.
    const auto request = std::make_shared<remote::DocumentRequest>(remote::DocumentRequest::Table::Game);
    runtime().web().send(request, url, WebBodyLimit::Document);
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
    if (!applyDocument(*request, Document::Game)) {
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
    // Which table applies is decided as the download starts (the worker walks the body with it):
    // the common document fills the promotion only when the game document left it open.
    const bool fillsPromotion = AdData::NeedMenuAd == "yes" && AdData::MenuAdUrl == "null";
    const auto request = std::make_shared<remote::DocumentRequest>(
        fillsPromotion ? remote::DocumentRequest::Table::Common : remote::DocumentRequest::Table::ParseOnly);
    runtime().web().send(request, url, WebBodyLimit::Document);
    co_await WaitFor(request);
    if (request->transportError()) {
        logDownloadError(*request);
        leaveForMenu();
        co_return;
    }
    if (fillsPromotion) {
        if (!applyDocument(*request, Document::Common)) {
            leaveForMenu();
            co_return;
        }
    } else if (request->result().stop) {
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
