// The menu's ad placements: the page hooks of the menu start, the level map and the upgrade
// page, the discount pop-up on the level map, the rating popup the policy opens, and the ad
// test panel that the settings panel links to while the developer setting is on.
#include "ads/discount_pop_handler.h"
#include "ads/test_my_ads.h"
#include "content/engagement/rate_prompt.h"
#include "content/menu/menu_parts.h"
#include "content/ui/page_hook.h"
#include "content/ui/ui_builder.h"
#include "progress/main_utility.h"

namespace th::content::menu {

namespace {

void hook(SceneObject& page, TestMyAds& ads, const char* operation) {
    auto& h = page.add<PageHook>();
    h.target = ads.ref<Behaviour>();
    h.operation = operation;
}

// Buttons of the ad test panel, in rows: label and the TestMyAds control each calls.
struct Control {
    const char* name;
    const char* operation;
};
constexpr Control kControls[] = {
    {"Interstitial", "CallAd"},        {"AdmobInit", "CallAd_intilize"}, {"AdmobLoad", "load_admob"},
    {"Banner", "CallAd_Banner"},       {"CloseBanner", "Close_Banner"},  {"IronInit", "iron_intilize"},
    {"IronLoad", "iron_load"},         {"IronShow", "CallAd_iron"},      {"UnityInit", "unityAds_intilize"},
    {"UnityShow", "CallAd_unity"},     {"Notification", "Test_notifiaction"},
};

void buildAdTestPanel(MenuContext& menu, TestMyAds& ads, SceneObject& settings) {
    SceneObject& panel = ui::modalPanel(menu.root, "AdTest", {360, 90, 1200, 900}, false);
    ui::text(panel, "Title", {420, 110, 600, 70}, "Ad test", 52);
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
        const Rect at{420 + float(i % 3) * 370, 220 + float(i / 3) * 110, 340, 90};
        ui::onClick(ui::button(panel, kControls[i].name, at, kControls[i].name), ads, kControls[i].operation);
    }
    const float y = 220 + float((std::size(kControls) + 2) / 3) * 110;
    ui::onClick(ui::button(panel, "RewardCoins", {420, y, 340, 90}, "Reward coins"), ads, "CallAd_reward",
                int(RewardAdCall::Coins_reward));
    ui::onClick(ui::button(panel, "RewardHealth", {790, y, 340, 90}, "Reward health"), ads, "CallAd_reward",
                int(RewardAdCall::Health_reward));
    ui::onClick(ui::button(panel, "Close", {1340, 110, 180, 70}, menu.data.text("close")), menu.utility, "SetFalse",
                std::string(kRoot) + "/AdTest");

    // The link from the settings panel, shown only with the developer setting on.
    Button& open = ui::button(settings, "AdTest", {1340, 200, 180, 70}, "Ads");
    ui::onClick(open, menu.utility, "SetTrue", std::string(kRoot) + "/AdTest");
    ui::onClick(open, menu.utility, "SetFalse", kSettingsPath);
    open.object().setActive(false);
    auto& gate = settings.add<DeveloperOnly>();
    gate.link = open.object().ref();
    gate.utility = menu.utility.ref<MainUtility>();
}

}  // namespace

void buildAdPlacements(MenuContext& menu, SceneObject& levelMap, SceneObject& upgrades, SceneObject& settings) {
    // The discount pop-up sits on the level map, closed until the policy opens it. Its handler
    // comes before the map's page hook, so the request the map makes as it opens can find it.
    auto& discount = levelMap.add<DiscountPopHandler>();

    auto& ads = menu.root.add<TestMyAds>();
    hook(menu.root, ads, "Menupage");
    hook(levelMap, ads, "lspage");
    hook(upgrades, ads, "uppage");

    SceneObject& pop = ui::modalPanel(levelMap, "DiscountPopup", {560, 240, 800, 600}, false);
    ui::text(pop, "Title", {600, 270, 720, 80}, "Special offer", 52);
    ui::text(pop, "Text", {600, 380, 720, 200}, "Every truck at a discount today!", 36);
    ui::onClick(ui::button(pop, "Close", {760, 700, 400, 90}, menu.data.text("close")), discount, "Close");
    discount.D_pop = pop.ref();

    // The rating popup, closed until the policy opens it.
    buildRatePrompt(menu.root);

    buildAdTestPanel(menu, ads, settings);
}

}  // namespace th::content::menu
