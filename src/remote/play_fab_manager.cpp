// Login, the title-data request and the mapping callback.
#include "remote/play_fab_manager.h"

#include "ads/ad_data.h"
#include "engine/log.h"
#include "engine/outside_input.h"
#include "engine/runtime.h"
#include "platform/device_id.h"
#include "remote/config_mapping.h"
#include "remote/load_image_data.h"

namespace th {

std::string PlayFabManager::PlayFabUserID;
bool PlayFabManager::IsNetAvailable = false;

void PlayFabManager::describe(TypeBuilder<PlayFabManager>& b) {
    b.staticField("PlayFabUserID", &PlayFabUserID)
        .staticField("IsNetAvailable", &IsNetAvailable)
        .field("mPlayFabId", &PlayFabManager::mPlayFabId)
        .field("resultaMydata", &PlayFabManager::resultaMydata)
        .op("callPlayFab", &PlayFabManager::callPlayFab)
        .op("ClientGetTitleData", &PlayFabManager::ClientGetTitleData)
        .statics(&PlayFabManager::resetStatics);
}

void PlayFabManager::resetStatics() {
    PlayFabUserID.clear();
    IsNetAvailable = false;
}

// Looks the service up afresh on each call, so no pointer to it is held between a request and its
// answer. The warning is logged here, which is why callers return silently on null.
GameBackend* PlayFabManager::backend() {
    GameBackend* b = runtime().services().find<GameBackend>();
    if (!b) Log::warning("PlayFabManager: no game backend");
    return b;
}

void PlayFabManager::onStart() { callPlayFab(); }

void PlayFabManager::callPlayFab() {
    GameBackend* b = backend();
    if (!b) return;
    b->setTitleId(mPlayFabId);
    // Answers are delivered on the main thread; the handle drops them once this is destroyed.
    Ref<PlayFabManager> self = ref<PlayFabManager>();
    // The custom id is the letter a followed by the device identifier: an identifier of 12ab logs
    // in as a12ab.
    b->loginWithCustomId(
        "a" + deviceUniqueIdentifier(prefs()), true,
        [self](const std::string& playerId) {
            if (PlayFabManager* m = self.get()) m->OnLoginSuccess(playerId);
        },
        [self](const std::string& report) {
            if (PlayFabManager* m = self.get()) m->OnLoginFailure(report);
        });
}

// Both statics are set before the title data is requested, so whatever runs from that answer
// already sees the login. The flag speaks of the login alone: a title-data request that fails
// later leaves it true.
void PlayFabManager::OnLoginSuccess(const std::string& playerId) {
    IsNetAvailable = true;
    PlayFabUserID = playerId;
    ClientGetTitleData();
}

// A failed login changes nothing and is not retried; the line says why (a refused address, a
// transport error, the backend's answer, which the backend client has escaped and cut).
void PlayFabManager::OnLoginFailure(const std::string& report) {
    // The whole text is compared, so this branch depends on the backend client's exact wording;
    // any other report is logged as a warning.
    if (report == "no address configured")
        Log::info("Backend login: no backend address configured; playing without the backend");
    else
        Log::warning("Backend login failed: " + report);
}

void PlayFabManager::ClientGetTitleData() {
    GameBackend* b = backend();
    if (!b) return;
    Ref<PlayFabManager> self = ref<PlayFabManager>();
    // Only the first callback leads to OnTitleData. A failed request is logged and goes no
    // further, so StartIntilizeAds is not called from here in that case.
    b->getTitleData(
        [self](const std::optional<TitleData>& data) {
            if (PlayFabManager* m = self.get()) m->OnTitleData(data);
        },
        [](const std::string& report) {
            Log::info("Got error getting titleData:");
            Log::info(report);
        });
}

void PlayFabManager::OnTitleData(const std::optional<TitleData>& data) {
    if (data) {
        const remote::TitleMapping mapping = remote::mapTitleData(*data);
        for (const remote::TitleStep& step : mapping.steps) {
            // Writes land before the outcome is checked, so a stopping step still applies its own.
            // With three steps of which the second stops, the writes of the first and second are
            // kept and the third is never reached.
            remote::applyWrites(step.verdict.writes);
            // A step without a split leaves the earlier list in place, so the last split seen
            // wins.
            if (step.split) resultaMydata = *step.split;
            if (step.verdict.outcome == remote::Outcome::Stop) {
                Log::error("Title data stopped at \"" + outside::escapeForLog(step.key) +
                           "\": " + outside::escapeForLog(step.verdict.reason) + "; later keys are not applied");
                // Leaves the whole method, not just the loop: the summary line and the start of
                // the ads below are skipped too.
                return;
            }
            if (step.startsPicture) {
                // The loader is given the address as the steps so far have left it, so this has to
                // follow applyWrites; a later step that changes MenuAdImage does not alter this
                // call.
                if (LoadImageData* loader = LoadImageData::mee.get())
                    loader->LoadImageNow(AdData::MenuAdImage, AdData::MenuAd_Image);
                else
                    Log::warning("PlayFabManager: no LoadImageData for the promotion picture");
            }
        }
    }
    // Also reached when the answer holds no data: the mapping is skipped and the ads start with
    // the configuration as it stands.
    Log::info(outside::escapeForLog(AdData::MenuAdUrl) + " got data: " + outside::escapeForLog(AdData::needExternalAd) +
              " :: " + outside::escapeForLog(AdData::MenuAdUrl));
    if (AdData* ad = AdData::mee.get()) ad->StartIntilizeAds();
}

}  // namespace th
