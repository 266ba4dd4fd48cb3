// The analytics queue's file under real damage and a real full disk: a flipped bit in a queued
// event, a file that is no longer a database, and a small tmpfs that fills up.
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "platform/analytics_queue.h"
#include "services/network_peers.h"
#include "support/file_text.h"
#include "support/wait_for.h"

namespace th::test {
namespace {

namespace fs = std::filesystem;

AnalyticsQueueSettings queueSettings(const std::string& path, const std::string& url = {}) {
    AnalyticsQueueSettings s;
    s.path = path;
    s.channel = "mobile";
    s.uploadUrl = url;
    s.firstRetry = std::chrono::milliseconds(100);
    s.maxRetry = std::chrono::milliseconds(400);
    return s;
}

void queueEvents(const std::string& path, const std::vector<AnalyticsEvent>& events) {
    MainThreadQueue mainThread;
    AnalyticsQueue queue(queueSettings(path), mainThread);
    for (const AnalyticsEvent& e : events) queue.enqueue(e);
    queue.flush();
    ASSERT_EQ(queue.counts().queued, events.size());
}

std::string integrityVerdict(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string verdict;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return verdict;
}

void overwrite(const std::string& path, std::size_t at, const std::string& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(std::streamoff(at));
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

// One bit of a queued event's text flipped on disk: the row is still a valid SQLite row, but its
// text is no longer UTF-8. It goes with one warning; the next event goes up.
TEST(AnalyticsQueueFile, AnEventWithAFlippedBitIsRemovedWithOneWarningAndTheOthersGoUp) {
    TempDir dir;
    const std::string path = dir.file("prefs.analytics-mobile.sqlite");
    queueEvents(path, {{"login", {}, {}, "Trailhaul_Android", 1},
                       {"ad_event", {{"network", "UnityAds"}}, {}, "d1", 2}});
    const std::string bytes = readFile(path);
    const std::size_t at = bytes.find("Trailhaul_Android");
    ASSERT_NE(at, std::string::npos);
    overwrite(path, at, std::string(1, char(bytes[at] ^ 0x80)));  // 'T' becomes a lead byte before 'r'
    ASSERT_EQ(integrityVerdict(path), "ok");

    DevServerPeer collector;
    const std::size_t warnedBefore = Log::capture().count("removed 1 damaged event");
    MainThreadQueue mainThread;
    AnalyticsQueue queue(queueSettings(path, collector.url("/analytics")), mainThread);
    ASSERT_TRUE(waitFor([&] { return queue.counts().uploaded == 1; }, 10000));
    const auto lines = collector.analyticsLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["name"], "ad_event");
    EXPECT_EQ(queue.counts().queued, 0u);
    EXPECT_EQ(Log::capture().count("removed 1 damaged event"), warnedBefore + 1);
}

// A file whose header is damaged is not a database: it is moved aside, the queue starts anew and
// takes events (the client's dependency check answers available), and the next start is quiet.
TEST(AnalyticsQueueFile, AFileThatIsNotADatabaseIsMovedAsideAndTheQueueStartsAnew) {
    TempDir dir;
    const std::string path = dir.file("prefs.analytics-mobile.sqlite");
    queueEvents(path, {{"login", {}, {}, "Trailhaul_Android", 1}});
    const std::string original = readFile(path);
    overwrite(path, 0, "damaged header!!");
    for (int start = 0; start < 2; ++start) {
        const std::size_t movedBefore = Log::capture().count("moved it to");
        MainThreadQueue mainThread;
        AnalyticsQueue queue(queueSettings(path), mainThread);
        bool available = false, answered = false;
        queue.checkAvailable([&](bool ok, std::string) { available = ok, answered = true; });
        ASSERT_TRUE(waitFor([&] { return mainThread.drain() > 0 || answered; }, 5000));
        EXPECT_TRUE(available);
        queue.enqueue({"login", {}, {}, "Trailhaul_Android", 0});
        queue.flush();
        EXPECT_EQ(queue.counts().queued, std::size_t(start + 1));
        EXPECT_EQ(Log::capture().count("moved it to"), movedBefore + (start == 0 ? 1 : 0));
    }
    std::vector<std::string> aside;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().starts_with("prefs.analytics-mobile.sqlite.broken-"))
            aside.push_back(entry.path().string());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]).substr(16), original.substr(16));  // kept as it was, for a look
}

// A private mount namespace with a small tmpfs, so the full disk is real and no other process
// sees it; it goes with the test process.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& at) : at_(at) {
        fs::create_directories(at);
        if (::unshare(CLONE_NEWNS) != 0) {
            why_ = std::string("cannot make a private mount namespace: ") + std::strerror(errno);
            return;
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") != 0) {
            why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    // Empty when the tmpfs is there; else why not (the test needs root).
    const std::string& why() const { return why_; }
    // Writes a file until the disk is full.
    void fill() {
        std::ofstream filler(at_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }
    void free() { fs::remove(at_ / "filler"); }

private:
    fs::path at_;
    bool mounted_ = false;
    std::string why_;
};

// With the disk full the events cannot be stored: they stay in memory, and once there is room
// again they are stored, without a new event to prompt it.
TEST(AnalyticsQueueFile, EventsThatAFullDiskCannotTakeStayInMemoryAndAreStoredOnceThereIsRoom) {
    TempDir dir;
    SmallDisk disk(dir.path() / "disk");
    if (!disk.why().empty()) GTEST_SKIP() << "needs root for a small tmpfs: " << disk.why();
    const std::string path = (dir.path() / "disk" / "prefs.analytics-mobile.sqlite").string();
    {
        MainThreadQueue mainThread;
        AnalyticsQueue queue(queueSettings(path), mainThread);
        queue.enqueue({"login", {}, {}, "Trailhaul_Android", 0});
        queue.flush();
        ASSERT_EQ(queue.counts().queued, 1u);
        disk.fill();
        const std::size_t failedBefore = Log::capture().count("cannot store events");
        const std::string big(2000, 'p');
        for (int i = 0; i < 50; ++i)
            queue.enqueue({"ad_event", {{"placement", big}, {"n", std::to_string(i)}}, {}, "d1", 0});
        queue.flush();
        ASSERT_TRUE(
            waitFor([&] { return Log::capture().count("cannot store events") > failedBefore; }, 5000));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a few retries on the full disk
        EXPECT_EQ(queue.counts().queued, 1u);
        EXPECT_EQ(queue.counts().held, 50u);
        EXPECT_EQ(Log::capture().count("cannot store events"),
                  failedBefore + 1);  // one line, not one a retry
        disk.free();
        ASSERT_TRUE(waitFor([&] { return queue.counts().queued == 51; }, 5000));
        EXPECT_EQ(queue.counts().held, 0u);
    }
    MainThreadQueue mainThread;
    AnalyticsQueue reopened(queueSettings(path), mainThread);
    reopened.flush();
    ASSERT_TRUE(waitFor([&] { return reopened.counts().queued == 51; }, 5000));
}

}  // namespace
}  // namespace th::test
