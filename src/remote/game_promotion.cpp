// The promotion panel's operations.
#include "remote/game_promotion.h"

#include "ads/ad_data.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/link_opener.h"
#include "remote/app_checker.h"
#include "remote/json_reader.h"

namespace th {

// Decides whether the promotion panel is shown and moves the start-up on to the next scene.
// ShowMenuAd either skips straight to CallNextScene or fills the panel from AdData and leaves it
// open until OpenUrl or CloseMenuad runs. Both of those hide the panel, load the scene and may
// then open a store link. They read MenuadUrl, which ShowMenuAd builds, so the panel has to be
// shown first.
Ref<GamePromotion> GamePromotion::mee;

void GamePromotion::describe(TypeBuilder<GamePromotion>& b) {
    b.staticField("mee", &mee)
        .field("GamePromotion_obj", &GamePromotion::GamePromotion_obj)
        .field("GameInfo", &GamePromotion::GameInfo)
        .field("AddTitleTxt", &GamePromotion::AddTitleTxt)
        .field("InfoTxt", &GamePromotion::InfoTxt)
        .field("MenuadUrl", &GamePromotion::MenuadUrl)
        .op("ShowMenuAd", &GamePromotion::ShowMenuAd)
        .op("OpenUrl", &GamePromotion::OpenUrl)
        .op("CloseMenuad", &GamePromotion::CloseMenuad)
        .op("CallNextScene", &GamePromotion::CallNextScene)
        .statics(&GamePromotion::resetStatics);
}

// JsonReader and LoadImageData reach the panel through this reference and test it for null, so a
// scene without a promotion still works.
void GamePromotion::onCreate() { mee = ref<GamePromotion>(); }

std::string GamePromotion::storeLink(const std::string& packageId) { return "market://details?id=" + packageId; }

void GamePromotion::setLogoActive(bool active) {
    if (AdData* ad = AdData::mee.get())
        if (SceneObject* logo = ad->logo.get()) logo->setActive(active);
}

void GamePromotion::openLink(const std::string& url) {
    if (LinkOpener* links = runtime().services().find<LinkOpener>())
        links->open(url);
    else
        Log::warning("GamePromotion: no link opener for " + url);
}

void GamePromotion::ShowMenuAd() {
    Log::info(std::string("##  w ---- Menu Ad ") + (JsonReader::IsNetAvailable ? "True" : "False"));
    setLogoActive(false);
    // Anything but an exact "yes" skips the panel, so the start-up does not wait for a button that
    // is not on screen.
    if (AdData::NeedMenuAd != "yes") {
        CallNextScene();
        return;
    }
    if (SceneObject* panel = GamePromotion_obj.get()) panel->setActive(true);
    if (!GameInfo.empty())
        if (SceneObject* info = GameInfo.front().get())
            if (Image* image = info->get<Image>()) {
                image->picture = AdData::MenuAd_Image;
                // The picture can be null, for instance when DownloadGameData comes here after a
                // transport error without any picture download; the name is then empty.
                image->sprite = AdData::MenuAd_Image ? AdData::MenuAd_Image->name : std::string();
            }
    MenuadUrl = storeLink(AdData::MenuAdUrl);
    if (Text* title = AddTitleTxt.get()) title->text = AdData::addtitle;
    if (Text* info = InfoTxt.get()) info->text = AdData::infomsg;
}

void GamePromotion::CallNextScene() {
    Log::info("Next scene ------------");
    setLogoActive(false);
    // Loads unconditionally, unlike JsonReader::loadMenu, which first checks that scene 0 is still
    // current.
    runtime().loadScene(1);
}

void GamePromotion::OpenUrl() {
    if (SceneObject* panel = GamePromotion_obj.get()) panel->setActive(false);
    CallNextScene();
    openLink(MenuadUrl);
}

void GamePromotion::CloseMenuad() {
    if (SceneObject* panel = GamePromotion_obj.get()) panel->setActive(false);
    setLogoActive(true);
    CallNextScene();
    // With forceOpen set to "yes", closing the panel can open the store as well. If the first game
    // is installed and the second is not, the second one's page opens; if both are installed, none
    // does.
    if (AdData::forceOpen != "yes") return;
    AppChecker* checker = AppChecker::mee.get();
    if (!checker) {
        Log::warning("GamePromotion: no AppChecker to ask which games are installed");
        return;
    }
    // The first test wins: when the first game is missing the second is not considered.
    if (!checker->IsAppInstalled(AdData::MenuAdUrl))
        openLink(MenuadUrl);
    else if (!checker->IsAppInstalled(AdData::MenuAd2Url))
        openLink(storeLink(AdData::MenuAd2Url));
}

}  // namespace th
