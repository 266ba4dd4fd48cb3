// The ghost of the best run: recorded by a finished run, kept only when it beats the stored
// one, refused whole when its file is damaged or foreign, and never torn by a kill.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "content/level/headless_play.h"
#include "engine/runtime.h"
#include "level/ghost_file.h"
#include "level/ghost_playback.h"
#include "level/ghost_store.h"
#include "level_fixture.h"
#include "support/file_text.h"
#include "support/program_run.h"

extern char** environ;

namespace th::test {
namespace {

GhostRun shortGhost(int level, int truck, std::uint32_t runMillis, std::uint32_t frames = 3) {
    GhostRun run;
    run.level = level;
    run.truck = truck;
    run.runMillis = runMillis;
    for (std::uint32_t i = 0; i < frames; ++i)
        run.frames.push_back({{float(i), 1, 2}, {0, 0, 0, 1}, {{0.1f, 0.2f, 0.5f}, {}, {}, {}}});
    return run;
}

TEST(GhostTest, AFinishedRunKeepsItsGhostAndOnlyAFasterRunReplacesIt) {
    GameFixture fx(gameContent());
    storeChoice(fx, 1);
    const content::PlayResult first = content::playStoredLevel(fx.rt());
    ASSERT_TRUE(first.finished) << first.reason;
    std::string why;
    const std::optional<GhostRun> recorded = ghosts(fx).readNow(1, 0, &why);
    ASSERT_TRUE(recorded) << why;
    // One frame per physics step of the run, 50 a second.
    const double runSeconds = recorded->runMillis / 1000.0;
    EXPECT_NEAR(double(recorded->frames.size()), runSeconds * 50, 5);
    EXPECT_EQ(recorded->stepMicros, 20000u);
    EXPECT_EQ(recorded->wheelCount, 4);
    EXPECT_EQ(first.time, "00:" + std::to_string(int(runSeconds)));
    // The recording follows the truck: from the spawn point to the finish, hundreds of metres.
    EXPECT_GT((recorded->frames.back().position - recorded->frames.front().position).length(), 100.0f);

    // A stored ghost is replaced only by a run with fewer whole minutes, or seconds, or when the
    // stored one is damaged.
    struct Case { const char* name; std::uint32_t storedMillis; bool damaged; bool replaced; };
    const std::uint32_t runWhole = recorded->runMillis / 1000 * 1000;
    const Case cases[] = {
        {"faster ghost stays", 10'000, false, false},
        {"same whole seconds stays", runWhole + 999, false, false},
        {"slower ghost is replaced", 600'000, false, true},
        {"damaged faster ghost is replaced", 10'000, true, true},
    };
    for (const Case& c : cases) {
        ghosts(fx).save(shortGhost(1, 0, c.storedMillis));
        if (c.damaged) {
            ghosts(fx).flush();
            std::string bytes = readFile(ghosts(fx).pathFor(1, 0));
            bytes[bytes.size() / 2] ^= 0x10;
            std::ofstream(ghosts(fx).pathFor(1, 0), std::ios::binary | std::ios::trunc) << bytes;
        }
        ASSERT_TRUE(content::playStoredLevel(fx.rt()).finished) << c.name;
        const std::optional<GhostRun> after = ghosts(fx).readNow(1, 0, &why);
        ASSERT_TRUE(after) << c.name << ": " << why;
        EXPECT_EQ(after->frames.size() > 3, c.replaced) << c.name;
    }
}

// The standard CRC-32 (the one zlib and PNG use), over lengths that end on and off an 8-byte step,
// so ghost files written before keep their checksums.
TEST(GhostTest, TheChecksumIsTheStandardCrc32) {
    struct Case { std::string bytes; std::uint32_t crc; };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"12345678", 0x9AE0DAAFu},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(1000, '\xff'), 0xE0533230u},
    };
    for (const Case& c : cases) EXPECT_EQ(crc32(c.bytes), c.crc) << c.bytes.size() << " bytes";
}

TEST(GhostTest, DamagedOrForeignFilesAreRefusedWhole) {
    const std::string good = encodeGhost(shortGhost(1, 0, 46'000, 20));
    ASSERT_TRUE(decodeGhost(good, nullptr));
    // The check a faster run's save makes of the stored ghost: its time, without its frames.
    const std::optional<GhostRun> checked = checkGhost(good, nullptr);
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->runMillis, 46'000u);
    EXPECT_TRUE(checked->frames.empty());
    std::string flipped = good;
    flipped[100] ^= 0x10;
    // Another version with a checksum that fits it: refused for the version alone.
    std::string newer = good.substr(0, good.size() - 4);
    newer[8] = 2;
    const std::uint32_t sum = crc32(newer);
    newer.append(reinterpret_cast<const char*>(&sum), 4);
    struct Case { const char* name; std::string bytes; const char* reason; };
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() - 10), "checksum"},
        {"bit flipped", flipped, "checksum"},
        {"wrong version", newer, "version 2"},
        {"foreign", "PK\x03\x04 not a ghost at all, but long enough to have a header", "not a ghost file"},
        {"empty", "", "not a ghost file"},
    };
    for (const Case& c : cases) {
        std::string why, checkWhy;
        EXPECT_FALSE(decodeGhost(c.bytes, &why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        EXPECT_FALSE(checkGhost(c.bytes, &checkWhy)) << c.name;
        EXPECT_EQ(checkWhy, why) << c.name;
    }

    // In the game: one warning line, and the level plays on without a ghost.
    GameFixture fx(gameContent());
    const std::string path = ghosts(fx).pathFor(1, 0);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << flipped;
    const std::size_t warningsBefore = fx.logCount("ghost refused");
    startLevelWithItsGhost(fx, 1);
    fx.seconds(1);
    EXPECT_EQ(fx.logCount("ghost refused") - warningsBefore, 1u);
    ASSERT_NE(GhostPlayback::instance.get(), nullptr);
    EXPECT_FALSE(GhostPlayback::instance->loaded);
    EXPECT_FALSE(fx.active("Ghost/Body"));
    // A ghost stored for another level is not this level's ghost either.
    ghosts(fx).save(shortGhost(2, 0, 46'000));
    ghosts(fx).flush();
    std::filesystem::copy_file(ghosts(fx).pathFor(2, 0), path, std::filesystem::copy_options::overwrite_existing);
    std::string why;
    EXPECT_FALSE(ghosts(fx).readNow(1, 0, &why));
    EXPECT_NE(why.find("level 2"), std::string::npos) << why;
}

TEST(GhostTest, ALoadedGhostDrivesItsRecordedPath) {
    GameFixture fx(gameContent());
    GhostRun run = shortGhost(1, 0, 2'000, 101);  // x = frame number, one frame per 20 ms
    ghosts(fx).save(run);
    ghosts(fx).flush();
    startLevelWithItsGhost(fx, 1);
    ASSERT_TRUE(GhostPlayback::instance->loaded);
    EXPECT_TRUE(fx.active("Ghost/Body"));
    fx.seconds(1.0);
    // About a second in: the frame of the ghost's own clock (50 a second), between the frames around it.
    const float expectedX = GhostPlayback::instance->ghostSeconds() * 50.0f;
    EXPECT_GT(expectedX, 45.0f);
    EXPECT_NEAR(fx.get("Ghost").transform().position().x, expectedX, 1.0f);
    fx.seconds(5.0);
    EXPECT_FLOAT_EQ(fx.get("Ghost").transform().position().x, 100.0f);  // waits at its finish
}

TEST(GhostTest, TheConsoleReportsAndClearsTheGameGhost) {
    TempDir dir;
    const std::string store = dir.file("player.sqlite");
    const ProgramRun game = runProgram(TRAILHAUL_RUN_BIN, dir, {"--headless", "--store", store});
    ASSERT_EQ(game.status, 0) << game.output;
    const std::string script = dir.file("ghost.txt");
    std::ofstream(script) << "ghost info 1 0\nghost info 2 0\nghost clear 1 0\nghost info 1 0\nghost info 0 x\n";
    const ProgramRun console = runProgram(TRAILHAUL_CONSOLE_BIN, dir, {"--store", store, script});
    EXPECT_TRUE(std::regex_search(console.output,
                                  std::regex(R"(^time=00:4\d\.\d\d frames=2\d\d\d bytes=\d+\nnone\nok\nnone\nerror: usage)")))
        << console.output;
}

TEST(GhostTest, AKillDuringTheWriteLeavesAWholeGhost) {
    TempDir dir;
    const std::string target = dir.file("level-1-truck-0.ghost");
    const std::string oldBytes = encodeGhost(shortGhost(1, 0, 60'000, 10));
    const std::string newBytes = encodeGhost(shortGhost(1, 0, 50'000, kGhostMaxFrames / 4));
    std::ofstream(target, std::ios::binary) << oldBytes;
    const std::string source = dir.file("new.bytes");
    std::ofstream(source, std::ios::binary) << newBytes;

    for (int kill = 0; kill < 8; ++kill) {
        std::string program = TRAILHAUL_CHILD_ghost_writer_child;
        char* argv[] = {program.data(), const_cast<char*>(target.c_str()), const_cast<char*>(source.c_str()), nullptr};
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        pid_t pid = -1;
        ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        pollfd ready{fds[0], POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 10000), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(kill * 3));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(fds[0]);
        std::string why;
        const std::optional<GhostRun> run = decodeGhost(readFile(target), &why);
        ASSERT_TRUE(run) << "after kill " << kill << ": " << why;
        // Exactly the old ghost or exactly the new one, never a mixture.
        const bool old = run->frames.size() == 10 && run->runMillis == 60'000;
        const bool fresh = run->frames.size() == kGhostMaxFrames / 4 && run->runMillis == 50'000;
        EXPECT_TRUE(old || fresh) << "after kill " << kill << ": " << run->frames.size() << " frames";
    }
    // The killed writers' temporary files are swept by the next store on the folder.
    ASSERT_GT(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    GhostStore store(dir.path().string());
    store.flush();
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace th::test
