// Every behaviour type of the game, registered before the first scene is built.
#include "ads/ad_data.h"
#include "remote/app_checker.h"
#include "remote/game_promotion.h"
#include "remote/json_reader.h"
#include "remote/load_image_data.h"
#include "remote/play_fab_manager.h"
#include "ads/discount_pop_handler.h"
#include "ads/reward_ad_call.h"
#include "ads/test_my_ads.h"
#include "content/ui/page_hook.h"
#include "progress/dont_destroy_obj.h"
#include "services/rate_manager.h"
#include "content/level/ghost_gap.h"
#include "content/level/hold_button.h"
#include "content/level/hud_readout.h"
#include "content/level/next_level_offer.h"
#include "content/menu/option_row.h"
#include "content/level/level_route.h"
#include "content/level/route_autopilot.h"
#include "content/menu/truck_card.h"
#include "content/menu/turntable.h"
#include "content/look/pickup_sparkle.h"
#include "content/scene_builders.h"
#include "kit/truck_catalog.h"
#include "level/register_level_types.h"
#include "progress/register_progress_types.h"
#include "services/firebase_analysis.h"
#include "services/mail_handler.h"
#include "services/manage_notifications.h"
#include "services/my_toast.h"
#include "services/one_signal_manager.h"
#include "services/rate_manager.h"

namespace th::content {

// Runs the kit, progress and level registrations, then adds the remaining behaviours in groups.
// Scene code names operations as strings, and ui::callByName finds them through a behaviour's type
// info, so a new behaviour that is wired by name belongs in one of these lists as well as in its
// scene builder.
void registerGameTypes() {
    registerKitTypes();
    registerProgressTypes();
    registerLevelTypes();
    registerTypes<AdData, MyToast>();
    // The upgrade panel's video button reaches RewardAdCall by the operation name "CallAd_reward".
    registerTypes<JsonReader, DontDestroyObj, TestMyAds, RewardAdCall, DiscountPopHandler, RateManager>();
    registerTypes<PageHook, DeveloperOnly>();
    // OptionRow declares "Choose", which the settings panel's desktop and ghost buttons call by
    // name.
    registerTypes<LevelRoute, RouteAutopilot, HoldButton, HudReadout, NextLevelOffer, OptionRow>();
    registerTypes<GhostGap>();
    // These two describe fields only, no operations: their work happens in onUpdate.
    registerTypes<Turntable, TruckCard>();
    registerTypes<look::PickupSparkle>();
    registerTypes<PlayFabManager, GamePromotion, LoadImageData, AppChecker>();
    registerTypes<MailHandler, ManageNotifications, OneSignalManager, FirebaseAnalysis>();
}

}  // namespace th::content
