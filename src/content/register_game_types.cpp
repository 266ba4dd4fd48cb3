// Every behaviour type of the game, registered before the first scene is built.
#include "ads/ad_data.h"
#include "remote/app_checker.h"
#include "remote/game_promotion.h"
#include "remote/json_reader.h"
#include "remote/load_image_data.h"
#include "remote/play_fab_manager.h"
#include "content/level/hold_button.h"
#include "content/level/level_route.h"
#include "content/level/route_autopilot.h"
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

void registerGameTypes() {
    registerKitTypes();
    registerProgressTypes();
    registerLevelTypes();
    registerTypes<AdData, MyToast>();
    registerTypes<LevelRoute, RouteAutopilot, HoldButton>();
    registerTypes<JsonReader, PlayFabManager, GamePromotion, LoadImageData, AppChecker>();
    registerTypes<RateManager, MailHandler, ManageNotifications, OneSignalManager, FirebaseAnalysis>();
}

}  // namespace th::content
