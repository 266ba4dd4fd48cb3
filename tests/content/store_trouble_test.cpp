// The game on a store it cannot use for a while (full disk, no file handles left): the healthy
// file is left where it is, the run says so and exits with its own status, and the next normal
// start has the old progress.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

#include "support/file_text.h"
#include "support/game_fixture.h"
#include "support/program_run.h"

namespace th::test {
namespace {

namespace fs = std::filesystem;

constexpr int kStoreNotSaved = 3;

// Coins of a finished result line, or -1.
int coinsOf(const std::string& output) {
    static const std::regex line(R"(result: finished level=\d+ truck=\d+ time=\S+ best=\S+ coins=(\d+) unlocked=\d+\n)");
    std::smatch m;
    return std::regex_match(output, m, line) ? std::stoi(m[1]) : -1;
}

std::vector<std::string> movedAside(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& item : fs::directory_iterator(dir))
        if (item.path().filename().string().find(".broken-") != std::string::npos)
            out.push_back(item.path().filename().string());
    return out;
}

// A folder whose file system can be filled to the brim: a 2 MB tmpfs mounted there, else a loop
// file system, else (where mounting is refused) none, and the child runs under RLIMIT_FSIZE.
class FullDisk {
public:
    FullDisk() : mountPoint_(dir_.file("disk")) {
        fs::create_directory(mountPoint_);
        if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, "size=2m") == 0) {
            mounted_ = true;
            how_ = "tmpfs";
            return;
        }
        const std::string image = dir_.file("disk.img");
        const std::string command = "truncate -s 4M " + image + " && mkfs.ext2 -q -F " + image +
                                    " >/dev/null 2>&1 && mount -o loop " + image + " " + mountPoint_ +
                                    " >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            mounted_ = true;
            how_ = "loop file";
            return;
        }
        how_ = "RLIMIT_FSIZE";
    }
    ~FullDisk() {
        if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
    }
    std::string file(const std::string& name) const { return mountPoint_ + "/" + name; }
    fs::path folder() const { return mountPoint_; }
    const char* how() const { return how_; }

    // Writes until the file system refuses another byte; with no mount, the limits do it.
    void fill() {
        if (!mounted_) return;
        std::FILE* f = std::fopen(file("filler").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::vector<char> block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        std::fclose(f);
        std::FILE* g = std::fopen(file("filler-tail").c_str(), "wb");
        if (g) {
            while (std::fputc('x', g) != EOF && std::fflush(g) == 0) {
            }
            std::fclose(g);
        }
    }
    void free() {
        std::error_code ignored;
        fs::remove(file("filler"), ignored);
        fs::remove(file("filler-tail"), ignored);
    }
    // What the full-disk run is started with.
    ChildLimits limits() const {
        ChildLimits l;
        if (!mounted_) l.fileSize = 16 * 1024;  // below the store's shared-memory index (32 KB)
        return l;
    }

private:
    TempDir dir_;
    std::string mountPoint_;
    bool mounted_ = false;
    const char* how_ = "";
};

ProgramRunWithErrors runGame(const TempDir& out, const std::string& store, const ChildLimits& limits = {}) {
    return runProgramLimited(TRAILHAUL_RUN_BIN, out, {"--headless", "--store", store}, limits);
}

// The balance the next normal start reaches when the store is intact: a run on a copy of it.
int coinsAfterOneMoreRun(const TempDir& out, const std::string& store) {
    const std::string copy = out.file("reference.sqlite");
    fs::copy_file(store, copy, fs::copy_options::overwrite_existing);
    const ProgramRunWithErrors run = runGame(out, copy);
    EXPECT_EQ(run.status, 0) << run.errors;
    return coinsOf(run.output);
}

TEST(StoreTrouble, AFullDiskLeavesAHealthyStoreInPlaceForTheNextStart) {
    FullDisk disk;
    std::cout << "filling the disk with: " << disk.how() << "\n";
    TempDir out;
    const std::string store = disk.file("prefs.sqlite");

    const ProgramRunWithErrors first = runGame(out, store);
    ASSERT_EQ(first.status, 0) << first.errors;
    const int earned = coinsOf(first.output);
    ASSERT_GT(earned, 0) << first.output;
    const std::string before = readFile(store);
    const int expected = coinsAfterOneMoreRun(out, store);

    disk.fill();
    const ProgramRunWithErrors full = runGame(out, store, disk.limits());
    EXPECT_EQ(full.status, kStoreNotSaved) << full.output << full.errors;
    EXPECT_EQ(coinsOf(full.output), earned) << "played in memory from an empty store: " << full.output;
    EXPECT_NE(full.errors.find("[error] prefs store: cannot use " + store), std::string::npos) << full.errors;
    EXPECT_NE(full.errors.find("could not be saved"), std::string::npos) << full.errors;
    EXPECT_TRUE(movedAside(disk.folder()).empty());
    EXPECT_EQ(readFile(store), before);

    disk.free();
    const ProgramRunWithErrors next = runGame(out, store);
    EXPECT_EQ(next.status, 0) << next.errors;
    EXPECT_EQ(coinsOf(next.output), expected) << "the old progress and this run's: " << next.output;
    EXPECT_TRUE(movedAside(disk.folder()).empty());
}

TEST(StoreTrouble, NoFileHandlesLeftLeavesTheStoreInPlaceForTheNextStart) {
    TempDir dir;
    const std::string store = dir.file("prefs.sqlite");
    const ProgramRunWithErrors first = runGame(dir, store);
    ASSERT_EQ(first.status, 0) << first.errors;
    const int earned = coinsOf(first.output);
    ASSERT_GT(earned, 0) << first.output;
    const int expected = coinsAfterOneMoreRun(dir, store);

    ChildLimits limits;
    limits.openFiles = 5;  // ulimit -n 5: the store's main file and log fit, its index does not
    // UBSan checks a pointer by writing it to a pipe of its own; with no descriptors left that
    // fails and it reports a bad object where there is none. Report, but do not stop. The leak
    // check at exit reads the process's maps and threads through /proc; starved of descriptors
    // it misses the roots it cannot read and, now and then, reports a leak and exits with 1.
    limits.environment = {"UBSAN_OPTIONS=halt_on_error=0", "ASAN_OPTIONS=detect_leaks=0"};
    const ProgramRunWithErrors starved = runGame(dir, store, limits);
    EXPECT_EQ(starved.status, kStoreNotSaved) << starved.output << starved.errors;
    EXPECT_NE(starved.errors.find("[error] prefs store: cannot use " + store), std::string::npos) << starved.errors;
    EXPECT_TRUE(movedAside(dir.path()).empty());

    const ProgramRunWithErrors next = runGame(dir, store);
    EXPECT_EQ(next.status, 0) << next.errors;
    EXPECT_EQ(coinsOf(next.output), expected) << next.output;
    EXPECT_TRUE(movedAside(dir.path()).empty());
}

// One descriptor more than the store needs: the game ends as a run does, with its result line, and
// GLib never ends it with a trap (GLib-ERROR "Creating pipes for GWakeup", status 133). An offline
// run does not open the notification library at all; where it is opened to show a notification,
// the presenter leaves the notifications off with a line when descriptors are this short.
TEST(StoreTrouble, AtTheDescriptorLimitTheGameEndsWithAResult) {
    TempDir dir;
    const std::string store = dir.file("prefs.sqlite");
    ChildLimits limits;
    limits.openFiles = 6;
    limits.environment = {"UBSAN_OPTIONS=halt_on_error=0", "ASAN_OPTIONS=detect_leaks=0"};
    const ProgramRunWithErrors starved = runGame(dir, store, limits);
    EXPECT_TRUE(starved.status == 1 || starved.status == kStoreNotSaved) << starved.status << starved.errors;
    EXPECT_NE(starved.output.find("result: "), std::string::npos) << starved.output;
    EXPECT_EQ(starved.errors.find("GLib-ERROR"), std::string::npos) << starved.errors;
}

// Without --verbose the store's error lines still reach standard error, and `quit` says how many
// changed keys the file did not get.
TEST(StoreTrouble, TheConsoleSaysWhenTheStoreCouldNotSave) {
    TempDir dir;
    const std::string store = dir.file("prefs.sqlite");
    fs::create_directory(store);  // a folder where the file should be: unusable, left alone
    const std::string script = dir.file("script.txt");
    std::ofstream(script) << "prefs set-int Coins 5\nprefs get Coins\nquit\n";
    const ProgramRunWithErrors run =
        runProgramLimited(TRAILHAUL_CONSOLE_BIN, dir, {"--strict", "--store", store, script}, {});
    EXPECT_EQ(run.output, "ok\nint 5\nerror: 1 changed keys could not be saved to " + store + "\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("[error] prefs store: cannot use " + store), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("[info]"), std::string::npos) << "information only with --verbose";
    EXPECT_TRUE(fs::is_directory(store));

    std::ofstream(script) << "prefs get Coins\nquit\n";
    const ProgramRunWithErrors nothingLost =
        runProgramLimited(TRAILHAUL_CONSOLE_BIN, dir, {"--strict", "--store", store, script}, {});
    EXPECT_EQ(nothingLost.output, "absent\nok\n");
    EXPECT_EQ(nothingLost.status, 0);
}

}  // namespace
}  // namespace th::test
