// Local reminder notifications handed to the platform, which owns them from then on (they fire
// whether or not the game runs), and a recorder for headless runs and tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace th {

struct LocalReminder {
    int id = 0;               // the reminder's identifier, carried in its platform names
    int hours = 0;            // the schedule entry it was made for
    std::int64_t delayMs = 0; // from the moment it is handed over
    std::string title;
    std::string message;
    std::string ticker = "Ticker";
    bool sound = true;
    bool vibrate = true;
    bool lights = true;
    std::string smallIcon = "notify_icon_small";  // the service's built-in message icon
    std::uint8_t smallIconRgba[4] = {0, 204, 255, 255};
    std::string largeIcon = "app_icon";
    std::string openOnTap = "main";  // the game's main entry
};

// What became of every reminder handed over so far.
enum class ReminderHandOver {
    Pending,    // some are still being installed
    Installed,  // all of them are the platform's now
    Failed,     // one failed; it and every later one are not scheduled
};

// Found through runtime().services().find<ReminderScheduler>(); absent means the platform has no
// local notifications, which fails the first hand-over.
class ReminderScheduler {
public:
    virtual ~ReminderScheduler() = default;
    // Hands one reminder over and returns at once. Reminders are handed over in call order;
    // after one fails, every later one is dropped (and logged), as on a platform without the
    // service.
    virtual void schedule(const LocalReminder& reminder) = 0;
    // Asked on the main thread, so the caller can record the schedule as made only once it is.
    virtual ReminderHandOver handOver() const { return ReminderHandOver::Installed; }
    // Quitting: waits (a bounded time of the scheduler's choosing) for the reminders still being
    // installed, then answers as handOver().
    virtual ReminderHandOver settle() { return handOver(); }
};

// Headless console and tests: keeps what it was given, in order.
class RecordingReminders : public ReminderScheduler {
public:
    void schedule(const LocalReminder& reminder) override { scheduled.push_back(reminder); }
    std::vector<LocalReminder> scheduled;
};

}  // namespace th
