#include "platform/systemd_reminders.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "engine/user_folders.h"
#include "platform/spawn_program.h"

namespace fs = std::filesystem;

namespace th {

namespace {

// One word of an ExecStart= line: quoted, with systemd's escapes, and '%' / '$' doubled so no
// specifier or variable is expanded from the reminder's text.
std::string execWord(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '%': out += "%%"; break;
            case '$': out += "$$"; break;
            case '\n': case '\r': case '\t': out += ' '; break;
            default: out += c;
        }
    }
    return out + "\"";
}

// Description= is one line; specifiers there are expanded too.
std::string descriptionText(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '%') out += "%%";
        else out += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return out;
}

std::string utcCalendar(long long unixSeconds) {
    const std::time_t t = std::time_t(unixSeconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

}  // namespace

SystemdReminders::SystemdReminders(SystemdReminderSettings settings) : settings_(std::move(settings)) {
    worker_ = std::thread([this] { run(); });
}

SystemdReminders::~SystemdReminders() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

std::string SystemdReminders::defaultUnitDir() {
    return (fs::path(userConfigFolder()) / "systemd" / "user").string();
}

void SystemdReminders::schedule(const LocalReminder& reminder) {
    using namespace std::chrono;
    // The due time is fixed now, when the reminder is handed over.
    const long long now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    const long long due = now + (reminder.delayMs + 999) / 1000;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({reminder, due});
    }
    wake_.notify_one();
}

void SystemdReminders::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

std::string SystemdReminders::unitName(const LocalReminder& reminder) {
    return "trailhaul-reminder-" + std::to_string(reminder.id);
}

std::string SystemdReminders::timerText(const LocalReminder& reminder, long long dueUnixSeconds) {
    return "[Unit]\n"
           "Description=Trailhaul reminder " + std::to_string(reminder.id) + " (" + std::to_string(reminder.hours) +
           " h)\n"
           "\n"
           "[Timer]\n"
           "OnCalendar=" + utcCalendar(dueUnixSeconds) + "\n"
           "Persistent=true\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

std::string SystemdReminders::serviceText(const LocalReminder& reminder) const {
    std::string exec = execWord(settings_.notifySend) + " " + execWord("--app-name=" + settings_.appName) + " " +
                       execWord("--icon=" + settings_.icon);
    if (reminder.sound) exec += " " + execWord("--hint=string:sound-name:message-new-instant");
    // "--" ends the options: a text that starts with '-' ("-50% today") is still the text.
    exec += " \"--\" " + execWord(reminder.title) + " " + execWord(reminder.message);
    return "[Unit]\n"
           "Description=" + descriptionText(reminder.title) + " reminder " + std::to_string(reminder.id) + "\n"
           "\n"
           "[Service]\n"
           "Type=oneshot\n"
           "ExecStart=" + exec + "\n";
}

void SystemdReminders::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            busy_ = false;
            idle_.notify_all();
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and everything handed over is done
            job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            if (failed_) {
                Log::warning("reminders: reminder " + std::to_string(job.reminder.id) + " dropped after an earlier failure");
                continue;
            }
        }
        const std::string error = install(job);
        if (!error.empty()) {
            Log::error("reminders: cannot schedule reminder " + std::to_string(job.reminder.id) + ": " + error);
            std::lock_guard lock(mutex_);
            failed_ = true;
        }
    }
}

std::string SystemdReminders::install(const Job& job) {
    const std::string name = unitName(job.reminder);
    const fs::path dir(settings_.unitDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return "cannot create " + dir.string() + ": " + ec.message();
    const fs::path timer = dir / (name + ".timer");
    const fs::path service = dir / (name + ".service");
    {
        std::ofstream(service) << serviceText(job.reminder);
        std::ofstream(timer) << timerText(job.reminder, job.dueUnixSeconds);
    }
    if (!fs::exists(timer) || !fs::exists(service)) return "cannot write the unit files in " + dir.string();
    const bool enabled = runProgramAndWait({settings_.systemctl, "--user", "daemon-reload"}) == 0 &&
                         runProgramAndWait({settings_.systemctl, "--user", "enable", "--now", name + ".timer"}) == 0;
    if (enabled) {
        Log::info("reminders: " + name + " due " + utcCalendar(job.dueUnixSeconds));
        return {};
    }
    // No user service manager (a container, a CI machine): leave nothing half-installed.
    fs::remove(timer, ec);
    fs::remove(service, ec);
    return "systemctl --user could not enable " + name + ".timer";
}

}  // namespace th
