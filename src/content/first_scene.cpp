// Build index 0: the splash logo and the persistent object that carries the ad policy, the
// game-data reader and the toast bridge for the whole process. The splash opens the menu on
// its first frame (no game-data endpoint is configured).
//
// Object tree:
//   Splash          SplashLoader; Logo (the splash logo, AdData.logo)
//   AdManager       kept across every later load: DontDestroyObj, JsonReader, AdData, MyToast
#include "ads/ad_data.h"
#include "content/scene_builders.h"
#include "content/scene_names.h"
#include "content/ui/ui_builder.h"
#include "engine/describe.h"
#include "engine/runtime.h"
#include "progress/dont_destroy_obj.h"
#include "remote/json_reader.h"
#include "services/my_toast.h"

namespace th::content {

// Requests the menu before the first frame; the load takes effect at the end of that frame.
class SplashLoader : public Behaviour {
    TH_BEHAVIOUR(SplashLoader)
   public:
    void onStart() override { runtime().loadScene(kMenuSceneIndex); }
};

namespace {

// Cooldown between two interstitial turns, in seconds of game time.
constexpr float kInterstitialCooldown = 30.0f;

void buildAdManager(Runtime& runtime, SceneObject& logo) {
    SceneObject& manager = runtime.createObject("AdManager");
    manager.add<DontDestroyObj>();
    // The reader registers at creation, before the policy's first frame asks it to start.
    manager.add<JsonReader>();
    auto& ads = manager.add<AdData>();
    ads.logo = logo.ref();
    // Identifiers of the sandbox networks' accounts (the operator's own on a phone build).
    ads.AppId = "sandbox-googleads-app";
    ads.AdmobId = "sandbox-googleads-interstitial";
    ads.RewardBasedVideo_Id = "sandbox-googleads-rewarded";
    ads.Admob_bannerId = "sandbox-googleads-banner";
    ads.IronId = "sandbox-ironsrcads-app";
    ads.UnityId = "sandbox-unityads-game";
    ads.Addtoadddelay = kInterstitialCooldown;
    manager.add<MyToast>();
}

}  // namespace

void buildFirstScene(Runtime& runtime) {
    registerTypes<SplashLoader>();
    SceneObject& splash = runtime.createObject("Splash");
    splash.add<SplashLoader>();
    SceneObject& logo = ui::image(splash, "Logo", {710, 290, 500, 500}, "logo").object();
    // Exactly one ad policy per process: loading this scene again keeps the one that survives.
    if (!AdData::mee) buildAdManager(runtime, logo);
}

}  // namespace th::content
