// Local reminders on a Linux desktop: one systemd user timer per reminder (a .timer due at the
// UTC time, persistent so a reminder missed while the machine slept fires at the next boot, and a
// .service that shows it through notify-send), written and enabled on a worker thread.
#pragma once

#include <atomic>
#include <chrono>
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
    // One systemctl run past this is killed and counts as a failure.
    std::chrono::milliseconds systemctlTimeout{10'000};
    // How long quitting waits for the reminders still being installed; what is left then is
    // dropped (the running systemctl killed) and made again by the next start, which finds the
    // schedule unrecorded.
    std::chrono::milliseconds exitWait{2'000};
};

class SystemdReminders : public ReminderScheduler {
public:
    explicit SystemdReminders(SystemdReminderSettings settings);
    ~SystemdReminders() override;  // waits at most settings.exitWait for the installs in flight

    void schedule(const LocalReminder& reminder) override;
    ReminderHandOver handOver() const override;
    // Waits at most settings.exitWait (counted once per quit, shared with the destructor).
    ReminderHandOver settle() override;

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
    // Before the first reminder: the units of a schedule that never finished (a start killed while
    // installing, or a store since cleared) are disabled and removed, so a retry leaves one schedule.
    void removeLeftovers();
    int systemctl(std::vector<std::string> args);
    // Quitting cut the schedule short (under the lock): logged, and never reported installed.
    void dropOnQuit(std::size_t count);
    bool givingUp() const;
    // Starts the exit wait, once (under the lock).
    void beginQuit();

    const SystemdReminderSettings settings_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    bool failed_ = false;  // a hand-over failed: the rest are dropped
    bool unfinished_ = false;  // quitting dropped some
    bool leftoversChecked_ = false;  // worker thread only
    std::atomic<std::chrono::steady_clock::rep> giveUpAt_{std::chrono::steady_clock::time_point::max().time_since_epoch().count()};
    std::thread worker_;
};

}  // namespace th
