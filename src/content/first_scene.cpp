// Build index 0: the splash logo, the persistent ad object (ad policy and gift offers), the
// remote game data reader, the backend login, and the menu promotion with its picture loader.
// The remote data decides when the menu (build index 1) follows; with no endpoint configured
// that is at the end of the first frame.
//
// Objects:
//   Ads                     AdData, AppChecker, PlayFabManager, MailHandler, DontDestroyObj (survives every
//                           later load, so a late backend answer still reaches the configuration)
//   Splash                  GamePromotion
//   Splash/Logo             the splash logo (AdData.logo)
//   Splash/Remote           JsonReader
//   Splash/Promotion        the promotion panel, inactive until shown
//     Picture               image of the promoted game (GameInfo[0])
//     Title, Info           texts
//     Store, Close          buttons: OpenUrl, CloseMenuad
//   Splash/PictureLoader    LoadImageData and its own image
//   Engagement              reminders, push and analytics start-up (see engagement_object.h)
#include "ads/ad_data.h"
#include "content/engagement/engagement_object.h"
#include "content/scene_builders.h"
#include "content/scene_names.h"
#include "content/ui/ui_builder.h"
#include "engine/runtime.h"
#include "platform/operator_settings.h"
#include "progress/dont_destroy_obj.h"
#include "remote/app_checker.h"
#include "remote/game_promotion.h"
#include "remote/json_reader.h"
#include "remote/load_image_data.h"
#include "remote/play_fab_manager.h"
#include "services/mail_handler.h"

namespace th::content {

void buildFirstScene(Runtime& runtime) {
    const OperatorSettings& settings = operatorSettings(runtime);

    SceneObject& ads = runtime.createObject("Ads");
    AdData& adData = ads.add<AdData>();
    adData.Addtoadddelay = float(settings.Addtoadddelay);
    ads.add<AppChecker>();
    ads.add<PlayFabManager>().mPlayFabId = settings.backendTitleId;
    ads.add<MailHandler>();
    ads.add<DontDestroyObj>();

    SceneObject& splash = runtime.createObject("Splash");
    GamePromotion& promotion = splash.add<GamePromotion>();
    ui::image(splash, "Logo", {660, 340, 600, 400}, "logo");
    adData.logo = splash.child("Logo")->ref();

    SceneObject& remote = splash.createChild("Remote");
    JsonReader& reader = remote.add<JsonReader>();
    reader.Json_MGameUrl = settings.gameDataUrl;
    reader.Json_CommonUrl = settings.commonDataUrl;

    SceneObject& panel = ui::panel(splash, "Promotion", {360, 140, 1200, 800}, false);
    ui::image(panel, "Picture", {40, 40, 1120, 500});
    promotion.GamePromotion_obj = panel.ref();
    promotion.GameInfo = {panel.child("Picture")->ref()};
    promotion.AddTitleTxt = ui::text(panel, "Title", {40, 560, 1120, 80}, {}, 48).ref<Text>();
    promotion.InfoTxt = ui::text(panel, "Info", {40, 640, 1120, 60}).ref<Text>();
    ui::onClick(ui::button(panel, "Store", {40, 710, 540, 70}, "Install"), promotion, "OpenUrl");
    ui::onClick(ui::button(panel, "Close", {620, 710, 540, 70}, "Close"), promotion, "CloseMenuad");

    SceneObject& loader = splash.createChild("PictureLoader");
    loader.add<Image>();
    loader.add<LoadImageData>();

    buildEngagementObject(runtime);
}

}  // namespace th::content
