// Local reminders on a Linux desktop: one systemd user timer per reminder (a .timer due at the
// UTC time, persistent so a reminder missed while the machine slept fires at the next boot, and a
// .service that shows it through notify-send), written and enabled on a worker thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/local_reminders.h"

namespace th {

struct SystemdReminderSettings {
    std::string unitDir;  // $XDG_CONFIG_HOME/systemd/user
    std::string systemctl = "systemctl";        // found on PATH unless a path is given
    std::string notifySend = "/usr/bin/notify-send";
    std::string appName = "Trailhaul";
    std::string icon = "trailhaul";  // icon name or file shown with the reminder
};

class SystemdReminders : public ReminderScheduler {
public:
    explicit SystemdReminders(SystemdReminderSettings settings);
    ~SystemdReminders() override;  // finishes the reminders already handed over

    void schedule(const LocalReminder& reminder) override;

    // $XDG_CONFIG_HOME/systemd/user when that is an absolute path, else ~/.config/systemd/user.
    static std::string defaultUnitDir();
    // The file names and contents for one reminder due at dueUnixSeconds. Public for tests.
    static std::string unitName(const LocalReminder& reminder);
    static std::string timerText(const LocalReminder& reminder, long long dueUnixSeconds);
    std::string serviceText(const LocalReminder& reminder) const;
    // Waits until every reminder handed over so far was handled (tests).
    void waitIdle();

private:
    struct Job {
        LocalReminder reminder;
        long long dueUnixSeconds;
    };
    void run();
    // Writes and enables one reminder; the reason on failure.
    std::string install(const Job& job);

    const SystemdReminderSettings settings_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    bool failed_ = false;  // a hand-over failed: the rest are dropped
    std::thread worker_;
};

}  // namespace th
