// Local reminders: the one-time schedule, its draws, and the systemd user timers it becomes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "platform/operator_settings.h"
#include "platform/systemd_reminders.h"
#include "services/manage_notifications.h"
#include "support/file_text.h"
#include "support/game_fixture.h"
#include "support/program_run.h"

namespace th::test {
namespace {

struct ReminderScene {
    std::shared_ptr<ReminderScheduler> scheduler = std::make_shared<RecordingReminders>();
    std::vector<std::string> messages;  // replaces the default texts when not empty
    unsigned seed = 0;

    GameFixture::Installer installer() {
        return [this](Runtime& rt) {
            registerTypes<ManageNotifications>();
            auto settings = std::make_shared<OperatorSettings>();
            settings->productName = "Trailhaul";
            rt.services().provide(settings);
            rt.services().provide<ReminderScheduler>(scheduler);
            if (seed) rt.random().seed(seed);
            rt.addScene("First", 0, [this](Runtime& r) {
                auto& manager = r.createObject("Reminders").add<ManageNotifications>();
                if (!messages.empty()) manager.AllnotificaionMessage = messages;
            });
        };
    }
    RecordingReminders& recorded() { return static_cast<RecordingReminders&>(*scheduler); }
};

TEST(ManageNotifications, FirstStartSchedulesThirteenDrawsAndLaterStartsNothing) {
    ReminderScene scene;
    scene.seed = 4242;
    scene.messages = {"m0", "m1", "m2", "m3", "m4", "SIXTH"};
    GameFixture game(scene.installer());
    game.frames(1);
    ASSERT_EQ(scene.recorded().scheduled.size(), 13u);
    EXPECT_EQ(game.prefs().getString("notificationDone"), "done");

    // The same engine generator, message index first, identifier second, for each reminder.
    std::mt19937 reference(4242);
    for (std::size_t i = 0; i < 13; ++i) {
        const LocalReminder& r = scene.recorded().scheduled[i];
        const int index = std::uniform_int_distribution<int>(0, 4)(reference);
        const int id = std::uniform_int_distribution<int>(0, 2147483646)(reference);
        SCOPED_TRACE(i);
        EXPECT_EQ(r.hours, ManageNotifications::kScheduleHours[i]);
        EXPECT_EQ(r.message, scene.messages[std::size_t(index)]);
        EXPECT_NE(r.message, "SIXTH");
        EXPECT_EQ(r.id, id);
        EXPECT_EQ(r.title, "Trailhaul");
        EXPECT_EQ(r.ticker, "Ticker");
        EXPECT_TRUE(r.sound && r.vibrate && r.lights);
        EXPECT_EQ(r.smallIconRgba[1], 204);
        EXPECT_EQ(r.largeIcon, "app_icon");
        // Just under the hours, in whole milliseconds.
        const std::int64_t full = std::int64_t(r.hours) * 3600 * 1000;
        EXPECT_LE(r.delayMs, full);
        EXPECT_GT(r.delayMs, full - 1000);
    }
    EXPECT_EQ(scene.recorded().scheduled.back().hours, 720);

    game.restart();
    game.frames(1);
    EXPECT_EQ(scene.recorded().scheduled.size(), 13u);
}

// Over many installations the draws cover exactly indices 0..4.
TEST(ManageNotifications, MessageDrawsNeverReachTheSixthText) {
    ReminderScene scene;
    scene.messages = {"m0", "m1", "m2", "m3", "m4", "SIXTH"};
    GameFixture game(scene.installer());
    game.frames(1);
    auto* manager = game.rt().findObjectOfType<ManageNotifications>();
    for (int i = 0; i < 300; ++i) manager->ScheduleCustom(3);
    std::set<std::string> seen;
    for (const auto& r : scene.recorded().scheduled) seen.insert(r.message);
    EXPECT_EQ(seen, (std::set<std::string>{"m0", "m1", "m2", "m3", "m4"}));
}

// A platform that is still installing the reminders: the marker waits for it.
struct HeldReminders : RecordingReminders {
    ReminderHandOver state = ReminderHandOver::Pending;
    ReminderHandOver handOver() const override { return state; }
};

// The marker is stored only once the platform has every reminder (or refused one): a start that
// ends before that makes the whole schedule again next time, and a refusal is not retried.
TEST(ManageNotifications, TheMarkerWaitsUntilTheRemindersAreThePlatforms) {
    ReminderScene scene;
    auto held = std::make_shared<HeldReminders>();
    scene.scheduler = held;
    GameFixture game(scene.installer());
    game.frames(3);
    EXPECT_EQ(held->scheduled.size(), 13u);
    EXPECT_FALSE(game.prefs().has("notificationDone"));
    game.restart();
    game.frames(1);
    EXPECT_EQ(held->scheduled.size(), 26u) << "not yet installed: scheduled again";
    held->state = ReminderHandOver::Installed;
    game.frames(1);
    EXPECT_EQ(game.prefs().getString("notificationDone"), "done");
    game.restart();
    game.frames(2);
    EXPECT_EQ(held->scheduled.size(), 26u);

    ReminderScene refused;
    auto failing = std::make_shared<HeldReminders>();
    failing->state = ReminderHandOver::Failed;
    refused.scheduler = failing;
    GameFixture other(refused.installer());
    other.frames(1);
    EXPECT_EQ(other.prefs().getString("notificationDone"), "done");
}

TEST(ManageNotifications, NoServiceMeansNoScheduleAndTheMarkerStays) {
    ReminderScene scene;
    scene.scheduler.reset();
    GameFixture game(scene.installer());
    game.frames(1);
    EXPECT_EQ(game.prefs().getString("notificationDone"), "done");
    EXPECT_EQ(game.logCount("the reminder schedule was not made"), 1u);
}

// Where the user's service manager looks for units; a relative XDG_CONFIG_HOME is ignored.
TEST(SystemdReminders, UnitFolderFollowsTheConfigHome) {
    struct Case {
        const char* configHome;
        const char* expected;
    };
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string savedHome = home ? home : "", savedConfig = config ? config : "";
    setenv("HOME", "/home/h", 1);
    for (const Case& c : {Case{"/xdg", "/xdg/systemd/user"}, Case{"", "/home/h/.config/systemd/user"},
                          Case{"relative/config", "/home/h/.config/systemd/user"},
                          Case{nullptr, "/home/h/.config/systemd/user"}}) {
        SCOPED_TRACE(c.configHome ? c.configHome : "(unset)");
        if (c.configHome)
            setenv("XDG_CONFIG_HOME", c.configHome, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(SystemdReminders::defaultUnitDir(), c.expected);
    }
    if (home) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
    if (config) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

// A stand-in for systemctl: records its arguments; fails when the file "fail" exists.
class SystemdRemindersTest : public ::testing::Test {
protected:
    SystemdRemindersTest() {
        std::ofstream script(dir_.file("systemctl"));
        script << "#!/bin/sh\n"
                  "echo \"$@\" >> '" << dir_.file("calls.log") << "'\n"
                  "[ -e '" << dir_.file("fail") << "' ] && exit 1\n"
                  "exit 0\n";
        script.close();
        chmod(dir_.file("systemctl").c_str(), 0755);
        settings_.unitDir = dir_.file("config/systemd/user");
        settings_.systemctl = dir_.file("systemctl");
    }
    std::vector<std::string> calls() {
        std::vector<std::string> lines;
        std::istringstream in(readFile(dir_.file("calls.log")));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    LocalReminder reminder(int id, int hours, std::string message) {
        LocalReminder r;
        r.id = id;
        r.hours = hours;
        r.delayMs = std::int64_t(hours) * 3600 * 1000 - 1;
        r.title = "Trailhaul";
        r.message = std::move(message);
        return r;
    }

    TempDir dir_;
    SystemdReminderSettings settings_;
};

TEST_F(SystemdRemindersTest, WritesATimerAndAServicePerReminderAndEnablesTheTimer) {
    SystemdReminders reminders(settings_);
    const auto before = std::chrono::system_clock::now();
    reminders.schedule(reminder(1234, 3, "99% failed to clear your target, can you clear it?"));
    reminders.schedule(reminder(77, 720, "Say \"hi\" for $5 \\ now"));
    reminders.schedule(reminder(5, 8, "-50% on every truck today"));
    reminders.waitIdle();

    const std::filesystem::path units = settings_.unitDir;
    const std::string timer = readFile(units / "trailhaul-reminder-1234.timer");
    const std::time_t due = std::chrono::system_clock::to_time_t(before + std::chrono::hours(3));
    std::tm utc{};
    gmtime_r(&due, &utc);
    char expected[64];
    std::strftime(expected, sizeof expected, "OnCalendar=%Y-%m-%d %H:", &utc);
    EXPECT_NE(timer.find(expected), std::string::npos) << timer;
    EXPECT_NE(timer.find(" UTC\n"), std::string::npos);
    EXPECT_NE(timer.find("Persistent=true\n"), std::string::npos);
    EXPECT_NE(timer.find("WantedBy=timers.target\n"), std::string::npos);
    const std::string service = readFile(units / "trailhaul-reminder-1234.service");
    EXPECT_NE(service.find("ExecStart=\"/usr/bin/notify-send\" \"--app-name=Trailhaul\" \"--icon=trailhaul\""),
              std::string::npos)
        << service;
    // '%' would be a specifier for systemd: it is doubled.
    EXPECT_NE(service.find("\"--\" \"Trailhaul\" \"99%% failed to clear your target, can you clear it?\"\n"),
              std::string::npos);
    // Quotes, backslashes and '$' cannot end the word or expand a variable.
    EXPECT_NE(readFile(units / "trailhaul-reminder-77.service").find("\"Say \\\"hi\\\" for $$5 \\\\ now\""),
              std::string::npos);
    // A text that starts with '-' is not taken for an option of notify-send.
    EXPECT_NE(readFile(units / "trailhaul-reminder-5.service").find("\"--\" \"Trailhaul\" \"-50%% on every truck today\"\n"),
              std::string::npos);
    EXPECT_EQ(calls(), (std::vector<std::string>{"--user daemon-reload", "--user enable --now trailhaul-reminder-1234.timer",
                                                 "--user daemon-reload", "--user enable --now trailhaul-reminder-77.timer",
                                                 "--user daemon-reload", "--user enable --now trailhaul-reminder-5.timer"}));
}

// No user service manager: the first hand-over fails, nothing is left behind, the rest are dropped.
TEST_F(SystemdRemindersTest, FirstFailureDropsTheRest) {
    std::ofstream(dir_.file("fail")) << "";
    SystemdReminders reminders(settings_);
    for (int i = 0; i < 13; ++i) reminders.schedule(reminder(100 + i, ManageNotifications::kScheduleHours[std::size_t(i)], "m"));
    reminders.waitIdle();
    EXPECT_EQ(calls(), std::vector<std::string>{"--user daemon-reload"});
    EXPECT_TRUE(std::filesystem::is_empty(settings_.unitDir));
    EXPECT_EQ(Log::capture().count("cannot schedule reminder 100"), 1u);
    EXPECT_EQ(reminders.handOver(), ReminderHandOver::Failed);
}

// Texts with control characters (NUL among them), C1 controls and bytes that are not UTF-8 still
// make units that systemd itself accepts: each such character is a blank in the unit.
TEST_F(SystemdRemindersTest, ControlCharactersInTextsMakeUnitsSystemdAccepts) {
    SystemdReminders reminders(settings_);
    std::string message = "Come\x1b[2J back";
    message += '\0';
    message += "now\x07 \xc2\x9b \xff\xfe and \r\n\t win";
    LocalReminder r = reminder(31, 3, message);
    r.title = std::string("Trail\0haul\x7f", 11);
    reminders.schedule(r);
    reminders.waitIdle();
    ASSERT_EQ(reminders.handOver(), ReminderHandOver::Installed);
    const std::filesystem::path units = settings_.unitDir;
    const std::string service = readFile(units / "trailhaul-reminder-31.service");
    for (char c : service) EXPECT_FALSE((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) << int(c);
    EXPECT_NE(service.find("\"Come [2J back now    ?? and     win\"\n"), std::string::npos) << service;
    EXPECT_NE(service.find("Description=Trail haul  reminder 31\n"), std::string::npos) << service;

    ChildLimits verify;
    verify.environment = {"XDG_RUNTIME_DIR=" + dir_.file("runtime")};
    std::filesystem::create_directories(dir_.file("runtime"));
    const ProgramRunWithErrors checked =
        runProgramLimited("/usr/bin/systemd-analyze", dir_, {"--user", "verify", (units / "trailhaul-reminder-31.timer").string(),
                                                             (units / "trailhaul-reminder-31.service").string()}, verify);
    EXPECT_EQ(checked.status, 0) << checked.output << checked.errors;
    EXPECT_EQ(checked.errors.find("trailhaul-reminder-31"), std::string::npos) << checked.errors;
}

// A systemctl that hangs is stopped at its time-out (with what it started) and counts as a
// failure; quitting waits at most the exit wait for the reminders still being installed.
TEST_F(SystemdRemindersTest, EveryWaitOnSystemctlIsBounded) {
    std::ofstream script(dir_.file("systemctl"), std::ios::trunc);
    script << "#!/bin/sh\n"
              "echo \"$@\" >> '" << dir_.file("calls.log") << "'\n"
              "if [ -e '" << dir_.file("slow") << "' ]; then sleep 1; exit 0; fi\n"
              "sleep 1000 &\n"
              "echo $! >> '" << dir_.file("pids") << "'\n"
              "wait\n";
    script.close();
    using Clock = std::chrono::steady_clock;
    settings_.systemctlTimeout = std::chrono::milliseconds(300);
    settings_.exitWait = std::chrono::milliseconds(500);
    {
        SystemdReminders hung(settings_);
        for (int i = 0; i < 13; ++i) hung.schedule(reminder(200 + i, ManageNotifications::kScheduleHours[std::size_t(i)], "m"));
        const auto start = Clock::now();
        hung.waitIdle();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
        EXPECT_EQ(hung.handOver(), ReminderHandOver::Failed);
        EXPECT_EQ(Log::capture().count("cannot schedule reminder 200: systemctl --user did not answer within 300 ms"), 1u);
    }
    // What the killed systemctl started went with it (gone, or a zombie waiting for its reaper).
    // The kill reaches the group at once, but a loaded machine may take a moment to end a member.
    std::istringstream pids(readFile(dir_.file("pids")));
    for (int pid; pids >> pid;) {
        const auto ended = [pid](std::string& stat) {
            stat = readFile("/proc/" + std::to_string(pid) + "/stat");
            const auto state = stat.find(") ");
            return stat.empty() || (state != std::string::npos && stat[state + 2] == 'Z');
        };
        std::string stat;
        const auto giveUp = Clock::now() + std::chrono::seconds(2);
        while (!ended(stat) && Clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(ended(stat)) << "process " << pid << " outlived its systemctl: " << stat;
    }

    // Each call answers after a second: quitting does not wait for all 26 of them.
    std::ofstream(dir_.file("slow")) << "";
    settings_.systemctlTimeout = std::chrono::milliseconds(5000);
    const auto start = Clock::now();
    {
        SystemdReminders slow(settings_);
        for (int i = 0; i < 13; ++i) slow.schedule(reminder(300 + i, ManageNotifications::kScheduleHours[std::size_t(i)], "m"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(Log::capture().count("the next start makes the schedule again"), 1u);
    EXPECT_EQ(Log::capture().count("cannot schedule reminder 3"), 0u) << "quitting is not a refusal";
    std::size_t timers = 0;
    for (const auto& e : std::filesystem::directory_iterator(settings_.unitDir))
        timers += e.path().extension() == ".timer";
    EXPECT_EQ(timers, 0u) << "the reminder cut short leaves no unit";
}

}  // namespace
}  // namespace th::test
