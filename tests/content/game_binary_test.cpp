// The trailhaul program headless on a store file: one result line on standard output, and the
// store it leaves behind read back by the next run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "content/level/level_layout.h"
#include "content/menu/menu_data.h"
#include "kit/assets.h"
#include "engine/prefs_store.h"
#include "support/child_environment.h"
#include "support/game_fixture.h"
#include "support/program_run.h"

namespace th::test {
namespace {

// Runs the game program; standard error (the log) is dropped.
ProgramRun runGame(const TempDir& dir, std::vector<std::string> args) {
    return runProgram(TRAILHAUL_RUN_BIN, dir, std::move(args));
}

// What level 1 pays when every pick-up is collected, from the level data.
int levelOnePay() {
    const content::LevelPlan& plan = content::levelLayout()->levels.at(0);
    int pay = plan.award;
    for (const content::CoinPlan& coin : plan.coins) pay += coin.score;
    return pay;
}

TEST(GameBinaryTest, PlaysLevelOneOnAFreshStoreAndPrintsTheResultLine) {
    TempDir dir;
    const std::string store = dir.file("player.sqlite");
    const std::regex line(R"(result: finished level=1 truck=0 time=(\d\d:\d\d) best=(\d\d:\d\d) coins=(\d+) unlocked=2\n)");
    std::smatch first, second;
    kit::setAssetsDir(TRAILHAUL_SOURCE_DIR "/assets");
    const int startingCoins = content::menuData().startingScore;
    ASSERT_EQ(startingCoins, 1500);

    // Through the first scene and the menu: a fresh store gets the first-run balance before
    // its first level (the run once started from 0 coins, and a later menu reset the balance).
    const ProgramRun run = runGame(dir, {"--headless", "--store", store});
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(std::regex_match(run.output, first, line)) << run.output;
    EXPECT_EQ(first[1], first[2]);
    EXPECT_EQ(std::stoi(first[3]), startingCoins + levelOnePay());

    // The same store again (no flag: headless is the default): level 1 replayed, paid again,
    // the first-run balance not given twice.
    const ProgramRun again = runGame(dir, {"--store", store});
    ASSERT_TRUE(std::regex_match(again.output, second, line)) << again.output;
    EXPECT_EQ(second[2], first[2]);
    EXPECT_EQ(std::stoi(second[3]), std::stoi(first[3]) + levelOnePay());
}

// The game hands its reminders to the user's systemd. As a test's child it must do so in the
// child's own config folder, never the developer's: a stand-in systemctl on PATH accepts every
// call and records the config folder it was called with; a folder the test names is kept.
// The engine's generator repeats for tests and scripts; each installation of the game draws its
// own reminders (the timer names carry the drawn identifiers).
TEST(GameBinaryTest, EachFreshInstallationDrawsItsOwnReminders) {
    TempDir dir;
    const std::filesystem::path bin = dir.path() / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "systemctl") << "#!/bin/sh\nexit 0\n";
    ::chmod((bin / "systemctl").c_str(), 0755);
    const std::string path = "PATH=" + bin.string() + ":" + std::getenv("PATH");
    const auto timerNames = [](const std::filesystem::path& folder) {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder / "systemd" / "user", ec))
            if (e.path().extension() == ".timer") names.insert(e.path().filename().string());
        return names;
    };
    TempDir first, second;
    for (const TempDir* config : {&first, &second})
        ASSERT_EQ(runProgram(TRAILHAUL_RUN_BIN, dir, {"--headless", "--store", config->file("store.sqlite")},
                             {path, "XDG_CONFIG_HOME=" + config->path().string()})
                      .status,
                  0);
    const std::set<std::string> a = timerNames(first.path()), b = timerNames(second.path());
    EXPECT_EQ(a.size(), 13u);
    EXPECT_EQ(b.size(), 13u);
    EXPECT_NE(a, b);
}

TEST(GameBinaryTest, RemindersAreInstalledInTheChildsOwnConfigFolder) {
    TempDir dir;
    const std::filesystem::path bin = dir.path() / "bin";
    std::filesystem::create_directories(bin);
    const std::string log = dir.file("systemctl.log");
    std::ofstream(bin / "systemctl") << "#!/bin/sh\necho \"$XDG_CONFIG_HOME $*\" >> '" << log << "'\n";
    ::chmod((bin / "systemctl").c_str(), 0755);
    const std::string path = "PATH=" + bin.string() + ":" + std::getenv("PATH");
    const auto timers = [](const std::filesystem::path& folder) {
        int count = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder / "systemd" / "user", ec))
            count += e.path().extension() == ".timer";
        return count;
    };
    const auto calls = [&] {
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        std::ofstream(log, std::ios::trunc);
        return lines;
    };

    const std::filesystem::path ownConfig = childUserRoot(dir) / "config";
    EXPECT_EQ(runProgram(TRAILHAUL_RUN_BIN, dir, {"--headless", "--store", dir.file("a.sqlite")}, {path}).status, 0);
    EXPECT_GT(timers(ownConfig), 0) << "a fresh store schedules the reminders";
    std::vector<std::string> lines = calls();
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_EQ(line.rfind(ownConfig.string() + " --user ", 0), 0u) << line;

    TempDir named;
    EXPECT_EQ(runProgram(TRAILHAUL_RUN_BIN, dir, {"--headless", "--store", dir.file("b.sqlite")},
                         {path, "XDG_CONFIG_HOME=" + named.path().string()})
                  .status,
              0);
    EXPECT_EQ(timers(named.path()), timers(ownConfig));
    lines = calls();
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_EQ(line.rfind(named.path().string() + " --user ", 0), 0u) << line;
}

// Killing the first start while it installs the reminders loses none: each kill is followed by a
// normal start, which makes the whole schedule again in place of what the killed one left, so
// every time the folder holds exactly thirteen complete, enabled reminders and the store records
// the schedule as made. The stand-in systemctl is slow enough for the kills to land mid-way and
// enables a timer as systemd does (a link in timers.target.wants).
TEST(GameBinaryTest, KillingTheFirstStartLosesNoReminders) {
    TempDir dir;
    const std::filesystem::path bin = dir.path() / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "systemctl") << "#!/bin/sh\n"
                                        "sleep 0.03\n"
                                        "wants=\"$XDG_CONFIG_HOME/systemd/user/timers.target.wants\"\n"
                                        "case \"$2\" in\n"
                                        "  enable) shift 3; mkdir -p \"$wants\"; for u; do ln -sf \"../$u\" \"$wants/$u\"; done;;\n"
                                        "  disable) shift 3; for u; do rm -f \"$wants/$u\"; done;;\n"
                                        "esac\n";
    ::chmod((bin / "systemctl").c_str(), 0755);
    const std::string path = "PATH=" + bin.string() + ":" + std::getenv("PATH");
    const std::filesystem::path units = childUserRoot(dir) / "config" / "systemd" / "user";

    const auto timerCount = [&] {
        int count = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(units, ec)) count += e.path().extension() == ".timer";
        return count;
    };
    int caughtMidway = 0;
    for (const int killAfterMs : {150, 400, 700, 1000}) {
        SCOPED_TRACE(killAfterMs);
        const std::string store = dir.file("store-" + std::to_string(killAfterMs) + ".sqlite");
        std::filesystem::remove_all(units);
        {
            const ChildEnvironment environment(childUserRoot(dir), {path});
            std::vector<std::string> words{TRAILHAUL_RUN_BIN, "--headless", "--store", store};
            std::vector<char*> argv;
            for (auto& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            const pid_t pid = ::fork();
            if (pid == 0) {
                const int devNull = ::open("/dev/null", O_RDWR);
                ::dup2(devNull, 0);
                ::dup2(devNull, 1);
                ::dup2(devNull, 2);
                ::execve(argv[0], argv.data(), environment.envp());
                ::_exit(127);
            }
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a systemctl it left behind ends
        const int left = timerCount();
        caughtMidway += left > 0 && left < 13;
        ASSERT_EQ(runProgram(TRAILHAUL_RUN_BIN, dir, {"--headless", "--store", store}, {path}).status, 0);

        std::set<std::string> timers, services;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(units, ec)) {
            const std::string name = e.path().filename().string();
            if (!e.is_regular_file()) continue;
            EXPECT_GT(e.file_size(), 0u) << name;
            if (e.path().extension() == ".timer") timers.insert(e.path().stem().string());
            else if (e.path().extension() == ".service") services.insert(e.path().stem().string());
            else ADD_FAILURE() << "left over: " << name;
        }
        EXPECT_EQ(timers.size(), 13u);
        EXPECT_EQ(services, timers);
        std::size_t enabled = 0;
        for (const auto& e : std::filesystem::directory_iterator(units / "timers.target.wants", ec)) {
            EXPECT_TRUE(timers.count(e.path().stem().string())) << "enabled without its unit: " << e.path();
            ++enabled;
        }
        EXPECT_EQ(enabled, 13u);
        EXPECT_EQ(PrefsStore::open(store)->getString("notificationDone"), "done");
    }
    // Otherwise no kill landed while the reminders were being installed, and the test proved nothing.
    EXPECT_GT(caughtMidway, 0);
}

TEST(GameBinaryTest, ABadFlagIsAUsageError) {
    TempDir dir;
    const ProgramRun run = runGame(dir, {"--store", dir.file("s.sqlite"), "--fly"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
}

}  // namespace
}  // namespace th::test
