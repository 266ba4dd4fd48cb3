// Preferences store under SIGKILL: the file always opens, and holds exactly one whole frame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "children/store_writer_frame.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "support/game_fixture.h"

extern char** environ;

namespace th {
namespace {

using namespace th::test;

// A running child writer; its standard output is the pipe that announces it is ready.
struct Writer {
    pid_t pid = -1;
    int ready = -1;
};

Writer startWriter(const std::string& path) {
    std::string program = TRAILHAUL_CHILD_store_writer_child;
    char* argv[] = {program.data(), const_cast<char*>(path.c_str()), nullptr};
    int fds[2];
    Writer w;
    if (::pipe2(fds, O_CLOEXEC) != 0) return w;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    EXPECT_EQ(::posix_spawn(&w.pid, program.c_str(), &actions, nullptr, argv, environ), 0) << program;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    w.ready = fds[0];
    return w;
}

// Waits until the child has opened the store and starts writing frames.
bool waitReady(const Writer& w) {
    pollfd p{w.ready, POLLIN, 0};
    char c;
    return ::poll(&p, 1, 10000) == 1 && ::read(w.ready, &c, 1) == 1;
}

// The frame whose values the store holds, or -1 for an empty store; fails on any mixture.
int storedFrame(const PrefsStore& store) {
    if (store.size() == 0) return -1;
    EXPECT_EQ(store.size(), std::size_t(kFrameKeys)) << store.dumpJson();
    const int frame = store.getInt("Frame", -1);
    for (int i = 0; i < kFrameInts; ++i)
        EXPECT_EQ(store.getInt(frameKey('I', i), -1), frameInt(frame, i))
            << "frame " << frame << " key I" << i;
    for (int i = 0; i < kFrameFloats; ++i)
        EXPECT_EQ(store.getFloat(frameKey('F', i), -1.f), frameFloat(frame, i))
            << "frame " << frame << " key F" << i;
    for (int i = 0; i < kFrameStrings; ++i)
        EXPECT_EQ(store.getString(frameKey('S', i)), frameString(frame, i))
            << "frame " << frame << " key S" << i;
    return frame;
}

TEST(PrefsCrash, KilledWriterAlwaysLeavesOneWholeFrame) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 30000);
    constexpr int kKills = 60;

    int lastFrame = -1;
    int advanced = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const Writer writer = startWriter(path);
        ASSERT_GT(writer.pid, 0);
        // The first few land right after start, before or while the child opens the file; the
        // rest at a random moment after it began writing frames.
        const bool atStart = kill < 5;
        const int delay = atStart ? kill * 200 : delayUs(random);
        if (!atStart) {
            EXPECT_TRUE(waitReady(writer)) << "child never became ready";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(writer.pid, SIGKILL);
        ::close(writer.ready);
        int status = 0;
        ASSERT_EQ(::waitpid(writer.pid, &status, 0), writer.pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child ended by itself: " << status;

        Log::capture().clear();
        auto store = PrefsStore::open(path);
        ASSERT_EQ(Log::capture().count("prefs store"), 0u) << Log::capture().last("prefs store");
        const int frame = storedFrame(*store);
        ASSERT_FALSE(HasFailure()) << "after kill " << kill << " at " << delay << " us";
        ASSERT_GE(frame, lastFrame) << "after kill " << kill;
        advanced += frame > lastFrame;
        lastFrame = frame;
    }
    for (const auto& item : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(item.path().filename().string().find(".broken-"), std::string::npos) << item.path();
    // Otherwise the kills never caught the writer at work and the test proved nothing.
    EXPECT_GE(advanced, kKills / 3);
}

}  // namespace
}  // namespace th
