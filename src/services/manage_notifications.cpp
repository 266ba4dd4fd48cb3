#include "services/manage_notifications.h"

#include <chrono>
#include <random>

#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "platform/local_reminders.h"
#include "platform/operator_settings.h"
#include "progress/keys.h"

namespace th {

void ManageNotifications::describe(TypeBuilder<ManageNotifications>& b) {
    b.field("AllnotificaionMessage", &ManageNotifications::AllnotificaionMessage)
        .op("ScheduleCustom", static_cast<void (ManageNotifications::*)()>(&ManageNotifications::ScheduleCustom));
}

void ManageNotifications::ScheduleCustom() {
    if (prefs().has(keys::notificationDone.name) || recording_) return;
    if (!runtime().services().find<ReminderScheduler>()) {
        // A platform without local notifications: the first hand-over fails, the rest never come,
        // and no later start tries again.
        prefs().setString(keys::notificationDone.name, "done");
        Log::error("reminders: no local-notification service; the reminder schedule was not made");
        return;
    }
    for (int hours : kScheduleHours) ScheduleCustom(hours);
    // The marker waits for the platform: a start killed while the reminders are being installed
    // leaves it unwritten, so the next start makes the whole schedule again (the platform
    // replaces what the killed one left). A refused hand-over is not retried.
    recording_ = true;
    startRoutine(recordWhenHandedOver());
}

void ManageNotifications::onDestroy() {
    if (!recording_) return;
    ReminderScheduler* scheduler = runtime().services().find<ReminderScheduler>();
    if (!scheduler || scheduler->settle() != ReminderHandOver::Pending)
        prefs().setString(keys::notificationDone.name, "done");
    recording_ = false;
}

Routine ManageNotifications::recordWhenHandedOver() {
    for (;;) {
        const ReminderScheduler* scheduler = runtime().services().find<ReminderScheduler>();
        if (!scheduler || scheduler->handOver() != ReminderHandOver::Pending) break;
        co_await NextFrame{};
    }
    prefs().setString(keys::notificationDone.name, "done");
    recording_ = false;
}

void ManageNotifications::ScheduleCustom(int numm) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto due = now + hours(numm);
    // Just under numm hours: the time read now is a little later than the one the due time used.
    const std::int64_t delayMs = duration_cast<milliseconds>(due - system_clock::now()).count();

    std::mt19937& random = runtime().random();
    const int index = std::uniform_int_distribution<int>(0, kMessageDrawBound - 1)(random);
    const int id = std::uniform_int_distribution<int>(0, 2147483646)(random);

    LocalReminder reminder;
    reminder.id = id;
    reminder.hours = numm;
    reminder.delayMs = delayMs;
    reminder.title = operatorSettings(runtime()).productName;
    if (index < int(AllnotificaionMessage.size())) reminder.message = AllnotificaionMessage[std::size_t(index)];
    ReminderScheduler* scheduler = runtime().services().find<ReminderScheduler>();
    if (!scheduler) {
        Log::error("reminders: no local-notification service; reminder " + std::to_string(numm) + " h not scheduled");
        return;
    }
    scheduler->schedule(reminder);
}

}  // namespace th
