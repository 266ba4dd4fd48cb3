// A small game for the ad layer: the persistent ad object of the first scene (DontDestroyObj,
// JsonReader, AdData, MyToast) over the headless platform with its sandbox networks, and a
// "Menu" scene with the reward receiver, the rating popup and the discount pop-up.
#pragma once

#include <memory>
#include <string>

#include "ads/ad_data.h"
#include "platform/headless_platform.h"
#include "support/game_fixture.h"

namespace th::test {

// Builds the two scenes; the ad object's cooldown length is cooldownSeconds.
void installAdScenes(Runtime& rt, float cooldownSeconds);

class AdFixture {
public:
    explicit AdFixture(float cooldownSeconds = 30.0f);

    GameFixture& game() { return fx; }
    Runtime& rt() { return fx.rt(); }
    PrefsStore& prefs() { return fx.prefs(); }
    SandboxAdWorld& world() { return *platform->ads; }
    AdData& ad() { return *AdData::mee; }
    const std::vector<std::string>& toasts() const { return platform->toasts->shown(); }
    const std::vector<AdAnalyticsEvent>& analytics() const { return platform->analytics->events(); }
    const std::vector<std::string>& calls() { return world().calls(); }

    // Boots the first scene (the policy registers) and opens the menu, as the game does.
    void boot();
    // The network is reachable: StartIntilizeAds starts the three networks, and their first
    // loads complete.
    void startNetworks();
    // Interstitial turns allowed: both switches "yes" and the device's ads-off flag "no".
    void interstitialsOn();
    void seconds(double s) { fx.seconds(s); }
    void frames(int n) { fx.frames(n); }
    int coins() { return fx.prefs().getInt("Coins"); }

    // Declared first: the runtime's services hold on to it, and it outlives the runtime.
    std::shared_ptr<HeadlessPlatform> platform = std::make_shared<HeadlessPlatform>();

private:
    float cooldown_;
    GameFixture fx;
};

}  // namespace th::test
