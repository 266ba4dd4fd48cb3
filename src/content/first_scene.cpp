// Build index 0: the splash logo, the persistent object that carries the ad policy, the
// game-data reader, the gift offers, the backend login and the toast bridge for the whole
// process, and the menu promotion with its picture loader. The remote data decides when the menu
// (build index 1) follows, within FirstSceneDeadline's 5 s; with no endpoint configured that is
// at the end of the first frame.
//
// Object tree:
//   Splash                  GamePromotion, FirstSceneDeadline (SplashLoader when loaded again);
//                           Logo (AdData.logo)
//   Splash/Promotion        the promotion panel, inactive until shown
//     Picture               image of the promoted game (GameInfo[0])
//     Title, Info           texts
//     Store, Close          buttons: OpenUrl, CloseMenuad
//   Splash/PictureLoader    LoadImageData and its own image
//   AdManager               kept across every later load: DontDestroyObj, JsonReader, AdData,
//                           MyToast, AppChecker, PlayFabManager, MailHandler (a late backend
//                           answer still reaches the configuration after the splash is gone)
//   Engagement              kept too: reminders, push and analytics start-up (engagement_object.h)
#include "ads/ad_data.h"
#include "content/engagement/engagement_object.h"
#include "content/first_scene_deadline.h"
#include "content/scene_builders.h"
#include "content/scene_names.h"
#include "content/ui/ui_builder.h"
#include "engine/describe.h"
#include "engine/runtime.h"
#include "platform/operator_settings.h"
#include "progress/dont_destroy_obj.h"
#include "remote/app_checker.h"
#include "remote/game_promotion.h"
#include "remote/json_reader.h"
#include "remote/load_image_data.h"
#include "remote/play_fab_manager.h"
#include "services/mail_handler.h"
#include "services/my_toast.h"

namespace th::content {

// The first scene loaded again in the same process: the remote start-up belongs to the first
// load, so the splash goes on to the menu on its first frame.
class SplashLoader : public Behaviour {
    TH_BEHAVIOUR(SplashLoader)
   public:
    void onStart() override { runtime().loadScene(kMenuSceneIndex); }
};

namespace {

void buildAdManager(Runtime& runtime, SceneObject& logo) {
    const OperatorSettings& settings = operatorSettings(runtime);
    SceneObject& manager = runtime.createObject("AdManager");
    manager.add<DontDestroyObj>();
    // The reader registers at creation, before the policy's first frame asks it to start.
    JsonReader& reader = manager.add<JsonReader>();
    reader.Json_MGameUrl = settings.gameDataUrl;
    reader.Json_CommonUrl = settings.commonDataUrl;
    auto& ads = manager.add<AdData>();
    ads.logo = logo.ref();
    ads.AppId = settings.AppId;
    ads.AdmobId = settings.AdmobId;
    ads.RewardBasedVideo_Id = settings.RewardBasedVideo_Id;
    ads.Admob_bannerId = settings.Admob_bannerId;
    ads.IronId = settings.IronId;
    ads.UnityId = settings.UnityId;
    ads.Addtoadddelay = float(settings.Addtoadddelay);
    manager.add<MyToast>();
    manager.add<AppChecker>();
    manager.add<PlayFabManager>().mPlayFabId = settings.backendTitleId;
    manager.add<MailHandler>();
}

void buildPromotion(SceneObject& splash) {
    GamePromotion& promotion = splash.add<GamePromotion>();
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
}

}  // namespace

void buildFirstScene(Runtime& runtime) {
    SceneObject& splash = runtime.createObject("Splash");
    SceneObject& logo = ui::image(splash, "Logo", {710, 290, 500, 500}, "logo").object();
    buildPromotion(splash);
    // Exactly one ad policy per process: loading this scene again keeps the one that survives.
    if (!AdData::mee) {
        buildAdManager(runtime, logo);
        // The remote data decides when the menu follows, within a bounded wait in every game.
        registerTypes<FirstSceneDeadline>();
        splash.add<FirstSceneDeadline>();
    } else {
        registerTypes<SplashLoader>();
        splash.add<SplashLoader>();
    }
    buildEngagementObject(runtime);
}

}  // namespace th::content
