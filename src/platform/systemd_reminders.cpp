#include "platform/systemd_reminders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>

#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/outside_input.h"
#include "engine/user_folders.h"
#include "platform/spawn_program.h"

namespace fs = std::filesystem;

namespace th {

namespace {

// Unit files are UTF-8 text, one setting a line: a control character (NUL included, which systemd
// refuses outright) or a byte that is not UTF-8 would make systemd reject the unit. Each becomes a
// blank, or '?' for a stray byte; the reminder's words stay as they are.
std::string unitSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += (c < 0x20 || c == 0x7f) ? ' ' : char(c);
            ++i;
            continue;
        }
        const std::size_t length = outside::utf8SequenceLength(text, i);
        if (length == 0) {
            out += '?';
            ++i;
            continue;
        }
        if (length == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) out += ' ';  // C1 controls
        else out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

// One word of an ExecStart= line: quoted, with systemd's escapes, and '%' / '$' doubled so no
// specifier or variable is expanded from the reminder's text.
std::string execWord(std::string_view text) {
    std::string out = "\"";
    for (char c : unitSafe(text)) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '%': out += "%%"; break;
            case '$': out += "$$"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

// Description= is one line; specifiers there are expanded too.
std::string descriptionText(std::string_view text) {
    std::string out;
    for (char c : unitSafe(text)) {
        if (c == '%') out += "%%";
        else out += c;
    }
    return out;
}

constexpr std::string_view kUnitPrefix = "trailhaul-reminder-";

std::string utcCalendar(long long unixSeconds) {
    const std::time_t t = std::time_t(unixSeconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

}  // namespace

SystemdReminders::SystemdReminders(SystemdReminderSettings settings) : settings_(std::move(settings)) {}

SystemdReminders::~SystemdReminders() {
    {
        std::lock_guard lock(mutex_);
        beginQuit();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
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
        // Only a first start or a changed schedule hands reminders over: the worker starts with
        // the first one.
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

ReminderHandOver SystemdReminders::handOver() const {
    std::lock_guard lock(mutex_);
    if (failed_) return ReminderHandOver::Failed;
    return jobs_.empty() && !busy_ && !unfinished_ ? ReminderHandOver::Installed : ReminderHandOver::Pending;
}

void SystemdReminders::beginQuit() {
    if (stopping_) return;
    stopping_ = true;
    giveUpAt_ = (std::chrono::steady_clock::now() + settings_.exitWait).time_since_epoch().count();
}

ReminderHandOver SystemdReminders::settle() {
    {
        std::unique_lock lock(mutex_);
        beginQuit();
        const auto until = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(giveUpAt_.load()));
        // A little past the give-up moment: the worker notices it, kills what runs and drops the rest.
        idle_.wait_until(lock, until + std::chrono::milliseconds(200), [&] { return (jobs_.empty() && !busy_) || failed_; });
    }
    wake_.notify_all();
    return handOver();
}

bool SystemdReminders::givingUp() const {
    return std::chrono::steady_clock::now().time_since_epoch().count() >= giveUpAt_.load();
}

int SystemdReminders::systemctl(std::vector<std::string> args) {
    args.insert(args.begin(), {settings_.systemctl, "--user"});
    return runProgramAndWait(args, settings_.systemctlTimeout, [this] { return givingUp(); });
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
            if (stopping_ && givingUp()) {
                dropOnQuit(jobs_.size() + 1);
                jobs_.clear();
                continue;
            }
        }
        if (!leftoversChecked_) {
            leftoversChecked_ = true;
            removeLeftovers();
        }
        const std::string error = install(job);
        if (!error.empty()) {
            std::lock_guard lock(mutex_);
            if (stopping_ && givingUp()) {  // cut short by quitting, not refused
                dropOnQuit(jobs_.size() + 1);
                jobs_.clear();
                continue;
            }
            Log::error("reminders: cannot schedule reminder " + std::to_string(job.reminder.id) + ": " + error);
            failed_ = true;
        }
    }
}

void SystemdReminders::dropOnQuit(std::size_t count) {
    unfinished_ = true;
    Log::warning("reminders: quitting before " + std::to_string(count) +
                 " reminders were installed; the next start makes the schedule again");
}

void SystemdReminders::removeLeftovers() {
    const fs::path dir(settings_.unitDir);
    std::error_code ec;
    std::vector<fs::path> files;
    std::set<std::string> timers;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kUnitPrefix)) continue;
        files.push_back(entry.path());
        if (name.ends_with(".timer")) timers.insert(name);
    }
    if (files.empty()) return;
    if (!timers.empty()) {
        std::vector<std::string> args{"disable", "--now"};
        args.insert(args.end(), timers.begin(), timers.end());
        systemctl(args);  // without a service manager there is nothing enabled to undo
    }
    for (const std::string& timer : timers) fs::remove(dir / "timers.target.wants" / timer, ec);
    for (const fs::path& file : files) fs::remove(file, ec);
    Log::info("reminders: removed " + std::to_string(timers.size()) + " reminders of an unfinished schedule");
}

std::string SystemdReminders::install(const Job& job) {
    const std::string name = unitName(job.reminder);
    const fs::path dir(settings_.unitDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return "cannot create " + dir.string() + ": " + ec.message();
    const fs::path timer = dir / (name + ".timer");
    const fs::path service = dir / (name + ".service");
    // The service first: the timer names it. Each is written whole or not at all, so a start killed
    // while writing leaves at most a temporary file (swept with the leftovers), never a cut unit.
    std::string error;
    if (!writeFileAtomically(service.string(), serviceText(job.reminder), &error) ||
        !writeFileAtomically(timer.string(), timerText(job.reminder, job.dueUnixSeconds), &error)) {
        fs::remove(service, ec);
        return error;
    }
    int status = systemctl({"daemon-reload"});
    if (status == 0) status = systemctl({"enable", "--now", name + ".timer"});
    if (status == 0) {
        Log::info("reminders: " + name + " due " + utcCalendar(job.dueUnixSeconds));
        return {};
    }
    // No user service manager (a container, a CI machine), or one that did not answer in time:
    // leave nothing half-installed.
    fs::remove(dir / "timers.target.wants" / (name + ".timer"), ec);
    fs::remove(timer, ec);
    fs::remove(service, ec);
    if (status == kProgramKilled)
        return "systemctl --user did not answer within " +
               std::to_string(settings_.systemctlTimeout.count()) + " ms and was stopped";
    return "systemctl --user could not enable " + name + ".timer";
}

}  // namespace th
