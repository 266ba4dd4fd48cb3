/*
 * Builds a two-scene game for the ad tests and drives it to known states. Boot creates the ad
 * object and Menu the objects its decisions act on. Call boot() first: startNetworks() reaches the
 * policy through AdData::mee, which is set only once it has registered.
 */
#include "ad_fixture.h"

#include "ads/discount_pop_handler.h"
#include "ads/reward_ad_call.h"
#include "ads/test_my_ads.h"
#include "engine/runtime.h"
#include "level/resultmanager.h"
#include "progress/dont_destroy_obj.h"
#include "remote/json_reader.h"
#include "services/my_toast.h"
#include "services/rate_manager.h"

namespace th::test {

void installAdScenes(Runtime& rt, float cooldownSeconds) {
    registerTypes<AdData, JsonReader, MyToast, DontDestroyObj, Resultmanager, RateManager, DiscountPopHandler,
                  TestMyAds, RewardAdCall>();
    // Captured by value because the builder can run after this function has returned.
    rt.addScene("Boot", 0, [cooldownSeconds](Runtime& r) {
        SceneObject& object = r.createObject("AdManager");
        object.add<DontDestroyObj>();
        object.add<JsonReader>();
        // Each turn reloads the countdown to this length: with 30, a second request half a second
        // later is counted but shows nothing.
        object.add<AdData>().Addtoadddelay = cooldownSeconds;
        object.add<MyToast>();
    });
    rt.addScene("Menu", 1, [](Runtime& r) {
        r.createObject("Results").add<Resultmanager>();
        SceneObject& rating = r.createObject("Rating");
        SceneObject& popup = rating.createChild("Popup");
        popup.setActive(false);
        // The handler sits on the active parent, so it runs while its popup is still hidden.
        rating.add<RateManager>().Rateobjj = popup.ref();
        SceneObject& map = r.createObject("Map");
        SceneObject& pop = map.createChild("Discount");
        pop.setActive(false);
        map.add<DiscountPopHandler>().D_pop = pop.ref();
        map.add<TestMyAds>();
    });
}

AdFixture::AdFixture(float cooldownSeconds)
    : cooldown_(cooldownSeconds), fx([this](Runtime& rt) {
          // platform and cooldown_ are declared before fx, so both are ready whenever this
          // callback runs.
          platform->install(rt);
          installAdScenes(rt, cooldown_);
      }) {}

void AdFixture::boot() {
    fx.frames(1);  // before-first-frame calls: the policy registers and starts
    fx.loadNow("Menu");
    fx.frames(1);
}

void AdFixture::startNetworks() {
    JsonReader::IsNetAvailable = true;
    ad().StartIntilizeAds();
    fx.seconds(world().latency() + 0.1);
}

void AdFixture::interstitialsOn() {
    // The gate compares exact text; "Yes" would not pass.
    AdData::isinSale = "yes";
    AdData::showads = "yes";
    fx.prefs().setString("adsbuyed", "no");
    fx.prefs().setString("rated", "false");
}

}  // namespace th::test
