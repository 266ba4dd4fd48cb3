// Local reminders: the one-time schedule, its draws, and the systemd user timers it becomes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "platform/operator_settings.h"
#include "platform/systemd_reminders.h"
#include "services/manage_notifications.h"
#include "support/file_text.h"
#include "support/game_fixture.h"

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
}

}  // namespace
}  // namespace th::test
