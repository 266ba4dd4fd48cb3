/*
 * Connects the push client to the game. The start settles the app id, registers four handlers and
 * initialises the client; from then on the handlers log what arrives, and an opened notification
 * may pass a download offer to AppChecker. Separately, manualNotification asks for the device's
 * ids and posts a test message to that same device, using the two helpers that build the request
 * and its date.
 */
#include "services/one_signal_manager.h"

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/outside_input.h"
#include "engine/runtime.h"
#include "platform/operator_settings.h"
#include "remote/app_checker.h"

namespace th {

Ref<OneSignalManager> OneSignalManager::mee;

void OneSignalManager::describe(TypeBuilder<OneSignalManager>& b) {
    b.staticField("mee", &mee)
        .field("M_ID", &OneSignalManager::M_ID)
        .op("manualNotification", &OneSignalManager::manualNotification)
        .statics([] { mee = {}; });
}

PushClient* OneSignalManager::client() { return runtime().services().find<PushClient>(); }

void OneSignalManager::onStart() {
    mee = ref<OneSignalManager>();
    const std::string& configured = operatorSettings(runtime()).pushAppId;
    // A configured id replaces the field's value; an empty setting leaves M_ID as it was.
    if (!configured.empty()) M_ID = configured;
    PushClient* push = client();
    if (!push) {
        Log::warning("OneSignalManager: no push client");
        return;
    }
    push->setLogLevel(true);
    Ref<OneSignalManager> self = mee;
    PushHandlers handlers;
    // These two handlers are registered without an instance, so unlike the observers below they do
    // not depend on this behaviour still existing.
    handlers.received = &OneSignalManager::HandleNotificationReceived;
    handlers.opened = &OneSignalManager::HandleNotificationOpened;
    // The observers are the instance's; calls after it is gone do nothing.
    handlers.subscription = [self](const PushSubscriptionChange& c) {
        if (auto* m = self.get()) m->OneSignal_subscriptionObserver(c);
    };
    handlers.permission = [self](const PushPermissionChange& c) {
        if (auto* m = self.get()) m->OneSignal_permissionObserver(c);
    };
    // M_ID and all four handlers must be ready by now, since the handlers are moved into the
    // client and the local struct is not used again.
    push->init(M_ID, std::move(handlers));
    push->setInFocusDisplaySystem(true);
    // Read once, straight after init, so the two lines below show the state at start-up; later
    // changes are reported through the subscription observer.
    const PushClient::State state = push->state();
    Log::info(std::string("pushState.subscriptionStatus.subscribed : ") + (state.subscribed ? "True" : "False"));
    Log::info("pushState.subscriptionStatus.userId : " + state.userId);
}

void OneSignalManager::HandleNotificationReceived(const PushNotification& notification) {
    // Pushed text is escaped and cut: it cannot start a line of its own or reach the terminal raw.
    Log::info("push received: " + outside::escapeForLog(notification.body) + " (" + notification.displayType + ") " +
              (notification.additionalData ? outside::escapeForLog(*notification.additionalData)
                                           : std::string("no additional data")));
}

// Works through the additional data in steps: bounds first, then parsing, then the two keys it
// knows. The keys are looked at independently, so one message may carry both, and a key whose
// value is not a string is passed over.
void OneSignalManager::HandleNotificationOpened(const PushNotification& result) {
    Log::info("push opened: " + outside::escapeForLog(result.body));
    if (!result.additionalData) return;
    // Parsed here on the main thread: only data within a push message's bounds (a download offer
    // is stored as it is, so this also bounds what reaches the store).
    if (result.additionalData->size() > outside::kMaxPushMessageBytes ||
        outside::jsonNestingDepth(*result.additionalData) > outside::kMaxJsonDepth) {
        Log::warning("OneSignalManager: additional data over " + std::to_string(outside::kMaxPushMessageBytes) +
                     " bytes or nested deeper than " + std::to_string(outside::kMaxJsonDepth) + " levels; ignored");
        return;
    }
    // Exceptions are switched off, so malformed text gives a discarded value. That is not an
    // object, so the next line drops it together with valid arrays, numbers and strings.
    const auto data = nlohmann::json::parse(*result.additionalData, nullptr, false);
    if (!data.is_object()) return;
    // An action button is not acted upon: it opens like a tap.
    if (auto offer = data.find("veldownload"); offer != data.end() && offer->is_string()) {
        // The offer is handed on only while an AppChecker is registered; otherwise it is dropped
        // with a warning and not kept for later.
        if (AppChecker* offers = AppChecker::mee.get())
            offers->crossCheckExternal(offer->get<std::string>());
        else
            Log::warning("OneSignalManager: no gift-install offers to take the download offer");
    }
    // Coins sent as the string "50" are logged, while the bare number 50 is ignored.
    if (auto coins = data.find("velcoins"); coins != data.end() && coins->is_string()) {
        Log::info("push opened with velcoins " + outside::escapeForLog(coins->get<std::string>()) +
                  "; no coins are paid for it");
    }
}

void OneSignalManager::OneSignal_subscriptionObserver(const PushSubscriptionChange& change) {
    Log::info("push subscription: userId " + change.userId + " subscribed " + (change.subscribed ? "True" : "False"));
}

void OneSignalManager::OneSignal_permissionObserver(const PushPermissionChange& change) {
    Log::info("push permission: " + change.from + " -> " + change.to);
}

// Formats a Unix time in UTC with English names: 0 gives "Thursday, 01 January 1970 00:00:00".
std::string OneSignalManager::universalFullDateTime(long long unixSeconds) {
    const std::time_t t = std::time_t(unixSeconds);
    std::tm utc{};
    // Fills the local struct rather than the shared buffer that gmtime uses, so calls on different
    // threads cannot overwrite each other.
    gmtime_r(&t, &utc);
    // The order matters because both tables are indexed directly: tm_wday counts from 0 for Sunday
    // and tm_mon from 0 for January. Fixed tables also keep the text independent of the locale.
    static const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    // Ample room: a date such as "Wednesday, 30 September 2026 23:59:59" takes 37 characters and
    // the terminator.
    char text[96];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d", days[utc.tm_wday], utc.tm_mday,
                  months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::string OneSignalManager::testRequestJson(const std::string& userId, long long sendAfterUnixSeconds) {
    // The ordered type keeps the members in the order written here. The id list is spelled out as
    // an array so that a single id still goes out as a list.
    nlohmann::ordered_json request = {
        {"contents", {{"en", "Test Message"}}},
        {"include_player_ids", nlohmann::json::array({userId})},
        {"send_after", universalFullDateTime(sendAfterUnixSeconds)},
    };
    return request.dump();
}

void OneSignalManager::manualNotification() {
    PushClient* push = client();
    if (!push) return;
    Ref<OneSignalManager> self = ref<OneSignalManager>();
    push->idsAvailable([self](const PushIds& ids) {
        OneSignalManager* manager = self.get();
        // A vanished manager and a missing push token end the same way, with one log line and no
        // request.
        if (!manager || !ids.pushToken) {
            Log::info("push: the device is not registered; no test notification");
            return;
        }
        // Looked up again because the ids arrive through a callback, and the client found before
        // the request is not captured.
        PushClient* push = manager->client();
        if (!push) return;
        using namespace std::chrono;
        // Whole seconds since the epoch; the message is due thirty seconds later, so 1000 is sent
        // as the date for 1030.
        const long long now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
        push->postNotification(
            testRequestJson(ids.userId, now + 30), [](const std::string& answer) { Log::info("push posted: " + outside::escapeForLog(answer)); },
            [](const std::string& answer) { Log::warning("push post failed: " + outside::escapeForLog(answer)); });
    });
}

}  // namespace th
