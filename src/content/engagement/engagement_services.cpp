/*
 * Turns the operator settings into concrete service objects and registers each under its
 * interface, so that a lookup on the runtime finds it. Every block first looks its service up and
 * builds nothing when one is there, so a second call on the same runtime keeps the first call's
 * objects. The mode decides only between real desktop reminders and notifications and recorded
 * ones; mail, the push client and both analytics channels are built the same way in either mode.
 * The analytics services get their queues from one helper and differ there only by channel name.
 */
#include "content/engagement/engagement_services.h"

#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "platform/device_id.h"
#include "platform/libnotify_presenter.h"
#include "platform/local_reminders.h"
#include "platform/mobile_analytics.h"
#include "platform/mqtt_push_client.h"
#include "platform/operator_settings.h"
#include "platform/queued_game_analytics.h"
#include "platform/smtp_mail_sender.h"
#include "platform/systemd_reminders.h"

namespace th::content {

namespace {

// Both analytics channels queue beside the store (in memory when it has no file) and send to one
// collector or ClickHouse server.
std::shared_ptr<AnalyticsQueue> analyticsQueue(Runtime& runtime, const OperatorSettings& settings,
                                               const char* channel) {
    const std::string& store = runtime.prefs().path();
    AnalyticsQueueSettings queue;
    // With no store file there is nothing to put the queue beside, so events not yet sent last no
    // longer than the process.
    queue.path = store.empty() ? std::string(":memory:") : analyticsQueuePath(store, channel);
    queue.channel = channel;
    queue.uploadUrl = settings.analyticsUrl;
    queue.format = settings.analyticsFormat;
    queue.table = settings.analyticsTable;
    queue.user = settings.analyticsUser;
    queue.password = settings.analyticsPassword;
    queue.deviceId = deviceUniqueIdentifier(runtime.prefs());
    queue.timeoutSeconds = settings.httpTimeout;
    return std::make_shared<AnalyticsQueue>(queue, runtime.mainThread());
}

}  // namespace

void provideEngagementServices(Runtime& runtime, EngagementMode mode) {
    const OperatorSettings& settings = operatorSettings(runtime);
    Services& services = runtime.services();

    // Each service is tested on its own: a test can supply just a mail sender and still get the
    // others from here.
    if (!services.find<MailSender>()) {
        SmtpSettings smtp;
        smtp.host = settings.smtpHost;
        smtp.port = settings.smtpPort;
        smtp.mailbox = settings.feedbackMailbox;
        smtp.password = settings.smtpPassword;
        smtp.caFile = settings.smtpCaFile;
        // A zero or negative time-out falls back to 30 s, so 0 gives 30 while 12 stays 12.
        smtp.timeoutSeconds = settings.smtpTimeout > 0 ? settings.smtpTimeout : 30;
        services.provide<MailSender>(std::make_shared<SmtpMailSender>(smtp, runtime.mainThread()));
    }

    if (!services.find<ReminderScheduler>()) {
        if (mode == EngagementMode::Desktop) {
            SystemdReminderSettings reminders;
            // The unit folder is looked up on this branch only; a headless run does not need one.
            reminders.unitDir = SystemdReminders::defaultUnitDir();
            reminders.appName = settings.productName;
            services.provide<ReminderScheduler>(std::make_shared<SystemdReminders>(reminders));
        } else {
            services.provide<ReminderScheduler>(std::make_shared<RecordingReminders>());
        }
    }

    if (!services.find<PushClient>()) {
        MqttPushSettings push;
        push.broker = settings.pushBroker;
        push.apiUrl = settings.pushApiUrl;
        push.userId = deviceUniqueIdentifier(runtime.prefs());  // the device id the backend login uses too
        push.httpTimeoutSeconds = settings.httpTimeout;
        std::shared_ptr<NotificationPresenter> presenter;
        if (mode == EngagementMode::Desktop)
            presenter = std::make_shared<LibnotifyPresenter>(settings.productName);
        else
            presenter = std::make_shared<RecordingPresenter>();
        // The registry and the push client share this one presenter, so looking up
        // NotificationPresenter in headless mode gives the very object the client was handed.
        services.provide<NotificationPresenter>(presenter);
        services.provide<PushClient>(std::make_shared<MqttPushClient>(push, runtime.mainThread(), presenter));
    }

    if (!services.find<MobileAnalytics>())
        services.provide<MobileAnalytics>(
            std::make_shared<QueuedMobileAnalytics>(analyticsQueue(runtime, settings, "mobile")));
    // The headless platform records ad events for the console; elsewhere they are queued.
    if (!services.find<GameAnalytics>()) {
        // Ad events are reported under the device's id, as the push client and the backend use.
        services.provide<GameAnalytics>(std::make_shared<QueuedGameAnalytics>(
            analyticsQueue(runtime, settings, "game"), deviceUniqueIdentifier(runtime.prefs())));
    }
}

}  // namespace th::content
