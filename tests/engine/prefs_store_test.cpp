// Preferences store: typed reads, persistence, what reaches the file and when, bad files, store path.
#include "engine/prefs_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

#include "engine/describe.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "support/file_text.h"
#include "support/game_fixture.h"

namespace th {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::readFile;

// One row read straight from the file through a separate read-only connection.
std::optional<std::string> diskValue(const std::string& path, const std::string& key) {
    // The result is empty when the file cannot be opened, when the table does not exist yet and
    // when the key has no row, so a caller may poll before the first commit. Read-only mode also
    // keeps the check from creating the file. SQLite converts a number to text here, which is why
    // callers compare with strings such as "2".
    sqlite3* db = nullptr;
    std::optional<std::string> out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW)
                out = std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        // Finalizing a null statement does nothing, so this also serves a failed prepare. It has
        // to come before the close, which refuses while a statement is still open.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

// Runs one statement with an integer and a text parameter on a second read-write connection.
void diskExec(const std::string& path, const char* sql, int number, const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The store's own writer may hold the lock for a moment; this waits up to two seconds for it
    // instead of failing at once.
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // The SQL must use ?1 for the number and ?2 for the text, whatever their order in the
    // statement.
    sqlite3_bind_int(stmt, 1, number);
    sqlite3_bind_text(stmt, 2, text.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before the caller goes on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Counts from the last clear of the shared capture, so a test clears it just before the step whose
// errors it wants to count.
std::size_t errorLines() {
    std::size_t n = 0;
    for (const LogLine& line : Log::capture().lines()) n += line.level == LogLevel::Error;
    return n;
}

TEST(PrefsStore, ReadsGiveTheValueOfTheirTypeOrTheFallback) {
    auto store = PrefsStore::inMemory();
    store->setInt("Coins", 5);
    store->setInt("Coins", 6);
    store->setInt("Zero", 0);
    store->setFloat("View", 430.5f);
    store->setString("Name", "x");
    store->setString("Empty", "");
    // The second write changes the type of the key and not just its value. It remains one key,
    // which is why the size below is 6 after eight writes.
    store->setInt("Retyped", 1);
    store->setString("Retyped", "now text");

    struct Case {
        const char* key;
        bool has;
        int i;
        float f;
        const char* s;
        // Tells a stored empty string from no string at all, which getString with an empty
        // fallback cannot do.
        std::optional<std::string> found;
    };
    // Fallbacks: -7, -7.5 and "fb".
    const Case cases[] = {
        {"Coins", true, 6, -7.5f, "fb", std::nullopt},
        {"Zero", true, 0, -7.5f, "fb", std::nullopt},
        {"View", true, -7, 430.5f, "fb", std::nullopt},
        {"Name", true, -7, -7.5f, "x", "x"},
        {"Empty", true, -7, -7.5f, "", ""},
        {"Retyped", true, -7, -7.5f, "now text", "now text"},
        {"Absent", false, -7, -7.5f, "fb", std::nullopt},
        {"coins", false, -7, -7.5f, "fb", std::nullopt},
    };
    // A read of the wrong type yields the fallback and never a conversion: View holds 430.5, yet
    // getInt gives -7. The key "coins" shows that names are case-sensitive.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->has(c.key), c.has);
        EXPECT_EQ(store->getInt(c.key, -7), c.i);
        EXPECT_EQ(store->getFloat(c.key, -7.5f), c.f);
        EXPECT_EQ(store->getString(c.key, "fb"), c.s);
        EXPECT_EQ(store->findString(c.key), c.found);
    }
    EXPECT_EQ(store->getInt("Absent"), 0);
    EXPECT_EQ(store->getFloat("Name"), 0.f);
    EXPECT_EQ(store->getString("Coins"), "");
    EXPECT_EQ(store->size(), 6u);
}

TEST(PrefsStore, DumpJsonIsOneSortedLineWithEscapesAndShortestFloats) {
    auto store = PrefsStore::inMemory();
    EXPECT_EQ(store->dumpJson(), "{}");
    store->setInt("Coins", 5);
    store->setString("Name", "x");
    store->setFloat("View", 430.5f);
    store->setFloat("Whole", 430.f);
    store->setFloat("Tenth", 0.1f);
    // The smallest float prints as 1e-45, the shortest text that still reads back as the same
    // float. Infinity has no JSON form and becomes null.
    store->setFloat("Tiny", std::numeric_limits<float>::denorm_min());
    store->setFloat("Inf", std::numeric_limits<float>::infinity());
    // Written as a subtraction because 2147483648 does not fit an int, so the minimum cannot be
    // spelled as one int literal.
    store->setInt("Neg", -2147483647 - 1);
    store->setString("Esc", std::string("q\"b\\n\nt\tc\x01\x1f\xc3\xa9", 13));
    store->setString("Key \"quoted\"", "");
    EXPECT_EQ(store->dumpJson(),
              R"({"Coins":5,"Esc":"q\"b\\n\nt\tc\u0001\u001f)"
              "\xc3\xa9"
              R"(","Inf":null,"Key \"quoted\"":"","Name":"x","Neg":-2147483648,"Tenth":0.1,"Tiny":1e-45,)"
              R"("View":430.5,"Whole":430})");
}

TEST(PrefsStore, EverythingSurvivesCloseAndReopenExactly) {
    TempDir dir;
    // Neither folder exists yet, so the open has to create both before it can make the file.
    const std::string path = dir.file("nested/folders/prefs.sqlite");
    const float floats[] = {0.1f,
                            430.5f,
                            -0.f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    // The explicit length of 12 keeps the zero byte and what follows it; without it the string
    // would end at "nul". The last two bytes are not valid UTF-8 and must survive as well.
    const std::string strings[] = {"", "quote\" backslash\\ newline\n tab\t",
                                   std::string("nul\0inside\xff\x80", 12), std::string(10000, 'L')};
    {
        auto store = PrefsStore::open(path);
        store->setInt("Min", std::numeric_limits<int>::min());
        store->setInt("Max", std::numeric_limits<int>::max());
        for (std::size_t i = 0; i < std::size(floats); ++i)
            store->setFloat("F" + std::to_string(i), floats[i]);
        for (std::size_t i = 0; i < std::size(strings); ++i)
            store->setString("S" + std::to_string(i), strings[i]);
        store->setString("Retyped", "text first");
        // Hands the text version over first, so the float set next has to replace the type that
        // was handed over and not only the value.
        store->endFrame();
        store->setFloat("Retyped", 2.5f);
        for (int frame = 0; frame < 200; ++frame) {
            store->setInt("Counter", frame);
            store->endFrame();
        }
    }
    auto reopened = PrefsStore::open(path);
    const auto entries = reopened->entries();
    // Min, Max and Counter make 3, then come 7 floats, 4 strings and Retyped: 15 keys in all.
    // Rewriting Counter 200 times adds no entry.
    EXPECT_EQ(entries.size(), 3 + std::size(floats) + std::size(strings) + 1);
    EXPECT_EQ(reopened->getInt("Min"), std::numeric_limits<int>::min());
    EXPECT_EQ(reopened->getInt("Max"), std::numeric_limits<int>::max());
    EXPECT_EQ(reopened->getInt("Counter"), 199);
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        // The fallback 77 is none of the stored floats, so a lost key cannot pass for a stored
        // value.
        const float got = reopened->getFloat("F" + std::to_string(i), 77.f);
        // NaN never equals itself and so needs its own test. The others are compared byte by byte,
        // because == treats -0 and 0 as equal and would miss a lost sign.
        if (std::isnan(floats[i]))
            EXPECT_TRUE(std::isnan(got));
        else
            EXPECT_EQ(std::memcmp(&got, &floats[i], sizeof got), 0) << i << ": " << got;
    }
    for (std::size_t i = 0; i < std::size(strings); ++i)
        EXPECT_EQ(reopened->findString("S" + std::to_string(i)), strings[i]) << i;
    EXPECT_FALSE(reopened->findString("Retyped"));
    EXPECT_EQ(reopened->getFloat("Retyped"), 2.5f);
}

TEST(PrefsStore, EachHandOverWritesOnlyItsChangedKeysAsCopied) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    auto store = PrefsStore::open(path);
    store->setInt("A", 1);
    store->setInt("B", 1);
    store->endFrame();
    // The commit happens in the background after endFrame returns, so each look at the file has to
    // wait for it first.
    store->waitIdle();
    ASSERT_EQ(diskValue(path, "B"), "1");
    // A row changed behind the store's back shows whether the store rewrites it.
    diskExec(path, "UPDATE prefs SET value = ?1 WHERE key = ?2", 99, "B");

    store->setInt("A", 2);
    // Setting the value the store already holds must not mark the key. If it did, the hand-over
    // would put 1 back over the 99 in the file.
    store->setInt("B", 1);  // same value: not a change
    store->endFrame();
    store->waitIdle();
    EXPECT_EQ(diskValue(path, "A"), "2");
    EXPECT_EQ(diskValue(path, "B"), "99");

    store->setInt("A", 3);
    // The hand-over takes the value as it is now. The 4 set afterwards lives only in memory until
    // quit writes it, so the file goes from 2 to 3 and then to 4.
    store->endFrame();
    store->setInt("A", 4);  // after the hand-over: not part of it
    store->waitIdle();
    EXPECT_EQ(diskValue(path, "A"), "3");
    EXPECT_EQ(store->getInt("A"), 4);
    store->quit();
    EXPECT_EQ(diskValue(path, "A"), "4");
}

// A first start makes the file once: its first frames (the first scene's keys, then the menu's
// first-run defaults) reach it in one transaction; later starts commit frame by frame.
TEST(PrefsStore, AFirstStartsFramesReachTheNewFileInOneCommit) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    {
        auto store = PrefsStore::open(path);
        store->setString("FirstScene", "x");
        store->endFrame();
        store->setInt("FirstRun", 3);
        store->setInt("Coins", 1500);
        store->endFrame();
        // Overwrites the 1500 of the frame before. When the frames are merged into one transaction
        // the later value has to win, so 1400 is expected after the reopen.
        store->setInt("Coins", 1400);
        store->endFrame();
        store->quit();
        EXPECT_EQ(store->commits(), 1u);
    }
    auto again = PrefsStore::open(path);
    EXPECT_EQ(again->getString("FirstScene"), "x");
    EXPECT_EQ(again->getInt("FirstRun"), 3);
    EXPECT_EQ(again->getInt("Coins"), 1400);
    again->setInt("Coins", 1);
    again->endFrame();
    // Lets the first frame finish before the second is made, so the two cannot meet in the writer.
    again->waitIdle();
    again->setInt("Coins", 2);
    again->endFrame();
    again->quit();
    // The count belongs to this store object and starts at zero, so the earlier commit is not in
    // it. One per changed frame makes 2, and the quit, with nothing left to write, adds none.
    EXPECT_EQ(again->commits(), 2u);
    EXPECT_EQ(PrefsStore::open(path)->getInt("Coins"), 2);
}

TEST(PrefsStore, CommitNowReachesTheDiskWithoutQuit) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    auto store = PrefsStore::open(path);
    store->setInt("Coins", 42);
    store->commitNow();
    std::optional<std::string> seen;
    // commitNow is not followed by waitIdle or quit, so the file is polled instead: up to 500
    // tries 10 ms apart, about five seconds, ending at the first value seen. The store stays open
    // throughout, so its closing cannot be what wrote the key.
    for (int i = 0; i < 500 && !seen; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen = diskValue(path, "Coins");
    }
    EXPECT_EQ(seen, "42");
}

// Each case leaves something at path that the store cannot use, and later checks it is intact.
struct BadFile {
    // Also becomes the name of the test case, so it has to be unique within its suite and hold
    // only characters that are valid in a test name.
    const char* name;
    std::function<void(const std::string& path)> make;
    // Receives the moved file in PrefsBadFile and the original path in PrefsUnusableFile. The
    // former calls it twice, so those checks must leave the file as they found it; the latter
    // calls it once, so those may undo what make set up.
    std::function<void(const std::string& aside)> check;
};

// Test listings show the case by name rather than its bytes.
void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

// Gives the same 8192 bytes on every call, so a check can build them again for comparison instead
// of keeping a copy. The first byte is 0, whereas an SQLite file starts with the text "SQLite
// format 3".
std::string garbage() {
    std::string bytes(8192, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 2654435761u) >> 13);
    return bytes;
}

// A real store with enough rows to span several pages, one of which is then overwritten.
std::string damagedStore(const std::string& path) {
    {
        // Leaving this block destroys the store, which writes the rows and closes the file; only
        // then are the bytes on disk complete enough to read and damage.
        auto store = PrefsStore::open(path);
        for (int i = 0; i < 400; ++i)
            store->setString("Key" + std::to_string(i), std::string(40, char('a' + i % 26)));
    }
    std::string bytes = readFile(path);
    // The SQLite header keeps the page size at offset 16 as two bytes, high byte first: 0x10 and
    // 0x00 give 4096. The casts to unsigned stop a byte above 127 from turning negative.
    const std::size_t pageSize = (std::size_t(std::uint8_t(bytes[16])) << 8) | std::uint8_t(bytes[17]);
    EXPECT_GE(bytes.size(), 4 * pageSize);
    // Overwrites the third page only; with pages of 4096 bytes that is 8192 to 12287. The header
    // on the first page stays intact, so the file still looks like a database and the damage shows
    // only when its contents are examined.
    for (std::size_t i = 2 * pageSize; i < 3 * pageSize && i < bytes.size(); ++i) bytes[i] = char(0x5a);
    writeFile(path, bytes);
    return bytes;
}

// Carries the open connection from a case's make function to its check function, which share no
// other state. It returns a reference so that both can assign to it.
sqlite3*& lockHolder() {
    static sqlite3* db = nullptr;
    return db;
}

class PrefsBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(PrefsBadFile, IsMovedAsideAndTheGameStartsEmpty) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    GetParam().make(path);
    if (IsSkipped()) return;
    // Building the case may have opened a store already, so the capture is emptied to count only
    // what the next open logs.
    Log::capture().clear();

    auto store = PrefsStore::open(path);
    std::string aside;
    for (const auto& item : fs::directory_iterator(dir.path())) {
        const std::string name = item.path().filename().string();
        // The log files are moved along under the same new name plus their own ending. They are
        // left out here so that aside is the database file itself.
        if (name.starts_with("prefs.sqlite.broken-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
            aside = item.path().string();
    }
    ASSERT_FALSE(aside.empty()) << "nothing was moved aside";
    EXPECT_EQ(errorLines(), 1u);
    const std::string line = Log::capture().last("prefs store");
    EXPECT_NE(line.find(path), std::string::npos) << line;
    EXPECT_NE(line.find(aside), std::string::npos) << line;
    GetParam().check(aside);

    EXPECT_EQ(store->size(), 0u);
    store->setInt("Coins", 7);
    store->quit();
    // The replacement at the old path has to be a working store: it keeps its value over a reopen,
    // and the error count staying at 1 shows that this second open found nothing wrong.
    EXPECT_EQ(PrefsStore::open(path)->getInt("Coins"), 7);
    EXPECT_EQ(errorLines(), 1u);
    // Checked again after the new store has written and closed, to show that none of that touched
    // the file moved aside.
    GetParam().check(aside);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsBadFile,
    ::testing::Values(
        BadFile{"Garbage",
                [](const std::string& path) {
                    writeFile(path, garbage());
                    // SQLite takes a file with this name as the log of whatever database lies at
                    // path. It therefore has to move away together with its database, or it would
                    // end up beside the new one.
                    writeFile(path + "-wal", "not a log");
                },
                [](const std::string& aside) {
                    EXPECT_EQ(readFile(aside), garbage());
                    EXPECT_EQ(readFile(aside + "-wal"), "not a log");
                }},
        BadFile{"DamagedPages",
                [](const std::string& path) { writeFile(path + ".expected", damagedStore(path)); },
                [](const std::string& aside) {
                    // The check is given only the new name, so it cuts that at ".broken-" to get
                    // back the original path, beside which make left a copy of the damaged bytes.
                    const std::string original = aside.substr(0, aside.find(".broken-"));
                    EXPECT_EQ(readFile(aside), readFile(original + ".expected"));
                }}),
    [](const auto& info) { return std::string(info.param.name); });


// Failures that say nothing about the file itself (it is a folder, a loop, unreadable, locked):
// the file is left exactly as it is, the run keeps its values in memory with one error line, and
// what it changed is counted as unsaved.
class PrefsUnusableFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(PrefsUnusableFile, IsLeftUntouchedAndTheRunIsInMemory) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    GetParam().make(path);
    // A skip inside make returns only from that function, so the test has to look for it and stop
    // by itself.
    if (IsSkipped()) return;
    Log::capture().clear();

    auto store = PrefsStore::open(path);
    for (const auto& item : fs::directory_iterator(dir.path()))
        EXPECT_EQ(item.path().filename().string().find(".broken-"), std::string::npos) << item.path();
    EXPECT_EQ(errorLines(), 1u);
    const std::string line = Log::capture().last("prefs store");
    EXPECT_NE(line.find("cannot use " + path), std::string::npos) << line;
    EXPECT_NE(line.find("left as it is"), std::string::npos) << line;

    store->setInt("Coins", 7);
    store->endFrame();
    EXPECT_EQ(store->getInt("Coins"), 7);
    store->quit();
    // A hand-over does not count as saved: Coins went through endFrame and is still reported,
    // once, because it never reached a file.
    EXPECT_EQ(store->unsavedKeys(), 1u);
    EXPECT_NE(Log::capture().last("could not be saved").find("1 changed keys"), std::string::npos);
    GetParam().check(path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsUnusableFile,
    ::testing::Values(
        BadFile{"Directory",
                [](const std::string& path) {
                    fs::create_directory(path);
                    writeFile(path + "/inside", "kept");
                },
                [](const std::string& path) { EXPECT_EQ(readFile(path + "/inside"), "kept"); }},
        BadFile{"SymlinkLoop", [](const std::string& path) { fs::create_symlink(path, path); },
                [](const std::string& path) { EXPECT_TRUE(fs::is_symlink(path)); }},
        BadFile{"Unreadable",
                [](const std::string& path) {
                    // Root may read the file whatever its mode, so the open would succeed and
                    // there would be nothing to test.
                    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
                    { PrefsStore::open(path)->setInt("Old", 1); }
                    ::chmod(path.c_str(), 0);
                },
                [](const std::string& path) {
                    ::chmod(path.c_str(), 0600);
                    // The mode had to be restored first; the old value then shows that the failed
                    // run neither replaced nor emptied the file.
                    EXPECT_EQ(PrefsStore::open(path)->getInt("Old"), 1);
                }},
        BadFile{"LockedByAnotherWriter",
                [](const std::string& path) {
                    { PrefsStore::open(path)->setInt("Old", 1); }
                    // An exclusive lock held past the store's busy time-out.
                    sqlite3* holder = nullptr;
                    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
                    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                                           nullptr, nullptr),
                              SQLITE_OK);
                    // The connection has to outlive this function, since the lock must still be
                    // held while the test opens, uses and quits its store.
                    lockHolder() = holder;
                },
                [](const std::string& path) {
                    // Closing the connection ends its transaction and frees the lock, without
                    // which the open below would fail just as the test's own did.
                    sqlite3_close(lockHolder());
                    lockHolder() = nullptr;
                    EXPECT_EQ(PrefsStore::open(path)->getInt("Old"), 1);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows whose value is not of the kind their kind column says (a flipped bit passes the integrity
// check) or is wider than 32 bits: reads keep the absent-key defaults, but never quietly convert,
// and each such key is named once in a warning with both kinds.
TEST(PrefsStore, AValueOfAnotherKindWarnsOnceAndAWideIntegerIsClamped) {
    struct Case {
        const char* row;  // (key, kind, value) as SQL
        const char* key;
        int asInt;
        const char* warning;  // part of the one warning line about the key
    };
    // The wide values are 2^32 + 7 and its negative. Cutting them to 32 bits would give a
    // believable 7 or -7, so the expected results are the limits of int instead.
    const Case cases[] = {
        {"('FirstRun', 1, 3.0)", "FirstRun", 0, "key FirstRun holds a float, not an int"},
        {"('Coins', 0, 'lots')", "Coins", 0, "key Coins holds a string, not an int"},
        {"('Coins', 0, NULL)", "Coins", 0, "key Coins holds no value"},
        {"('Coins', 0, 4294967303)", "Coins", 2147483647, "key Coins holds 4294967303, outside 32 bits"},
        {"('Coins', 0, -4294967303)", "Coins", -2147483647 - 1, "key Coins holds -4294967303, outside 32 bits"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // A real store makes the table first, and it is closed again before the odd row is put in
        // behind its back.
        const std::string path = dir.file("prefs.sqlite");
        { PrefsStore::open(path)->setInt("Other", 1); }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const std::string sql = std::string("INSERT OR REPLACE INTO prefs(key, kind, value) VALUES") + c.row;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);

        Log::capture().clear();
        auto store = PrefsStore::open(path);
        EXPECT_TRUE(store->has(c.key)) << c.row;
        // Reads three times, because the warning is due once per key and not once per read.
        for (int read = 0; read < 3; ++read) EXPECT_EQ(store->getInt(c.key), c.asInt) << c.row;
        EXPECT_EQ(Log::capture().count(c.warning), 1u) << c.row << "\n" << Log::capture().last(c.key);
        std::size_t aboutKey = 0;
        // Looks for any line about the key, so that a second warning in other words is caught too.
        // The space after the name keeps longer names with the same beginning out.
        for (const LogLine& line : Log::capture().lines())
            aboutKey += line.text.find(std::string("key ") + c.key + " ") != std::string::npos;
        EXPECT_EQ(aboutKey, 1u) << c.row;
        EXPECT_EQ(store->getInt("Other"), 1);
    }
}

// The file is fine at the start but refuses the last commits (another writer holds it): quit
// reports how many changed keys never reached it, with one error line.
// Sets a key when its object is destroyed, as a quit tears the scene down.
class SavesOnDestroy : public Behaviour {
    TH_BEHAVIOUR(SavesOnDestroy)
   public:
    void onDestroy() override { prefs().setInt("SavedOnDestroy", 7); }
};

// The quit has the store's last commit and its syncs made while the workers finish (after the
// scene's teardown, whose changes join it): a first start still commits once, and nothing is lost.
TEST(PrefsStore, AQuitSavesTheLastFramesKeysAndThoseTheTeardownSets) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    {
        Runtime rt(PrefsStore::open(path));
        rt.createObject("Saver").add<SavesOnDestroy>();
        rt.frame();
        // Set after the last frame, so no further end of frame hands these two keys over; only the
        // shutdown can save them.
        rt.prefs().setInt("Coins", 1660);
        rt.prefs().setString("Best", "00:46");
        rt.shutdown();
        EXPECT_EQ(rt.prefs().unsavedKeys(), 0u);
        EXPECT_EQ(rt.prefs().commits(), 1u);
    }
    EXPECT_FALSE(fs::exists(path + "-wal"));  // checkpointed into the file and closed
    EXPECT_EQ(diskValue(path, "Coins"), "1660");
    EXPECT_EQ(diskValue(path, "Best"), "00:46");
    EXPECT_EQ(diskValue(path, "SavedOnDestroy"), "7");
}

TEST(PrefsStore, KeysThatNeverReachTheFileAreCountedAtQuit) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    auto store = PrefsStore::open(path);
    store->setInt("Kept", 1);
    store->waitIdle();
    store->endFrame();
    // Kept is in the file from here on, so it is not among the three keys counted below.
    store->waitIdle();
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Log::capture().clear();
    for (const char* key : {"A", "B", "C"}) store->setInt(key, 2);
    // The lock is still held, so the quit has to give up and report the loss rather than wait for
    // it to be released.
    store->quit();
    // Frees the lock before the file is opened again, where the value committed earlier must still
    // be found.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(store->unsavedKeys(), 3u);
    EXPECT_EQ(Log::capture().count("3 changed keys could not be saved to " + path), 1u);
    EXPECT_EQ(PrefsStore::open(path)->getInt("Kept"), 1);
    EXPECT_EQ(PrefsStore::inMemory()->unsavedKeys(), 0u);
}

TEST(PrefsStore, AnEmptyFileIsAFreshStoreAndNotMovedAside) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    // SQLite accepts a file of zero bytes as a database without tables, so this is not a damaged
    // file.
    writeFile(path, "");
    Log::capture().clear();
    {
        auto store = PrefsStore::open(path);
        EXPECT_EQ(store->size(), 0u);
        store->setString("Name", "x");
    }
    EXPECT_EQ(PrefsStore::open(path)->getString("Name"), "x");
    EXPECT_EQ(errorLines(), 0u);
    // Counts the entries of the folder. The store opened two lines above is a temporary and
    // already closed, so exactly one file may remain: no copy moved aside and no leftover log.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(PrefsStore, AFileFromANewerLayoutIsLeftUntouched) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    { PrefsStore::open(path)->setInt("Coins", 3); }
    diskExec(path, "UPDATE store_info SET value = ?1 WHERE name = ?2", 2, "schema_version");
    // Taken after the version was raised, so any later difference comes from the store opened
    // below.
    const std::string before = readFile(path);
    Log::capture().clear();
    {
        auto store = PrefsStore::open(path);
        EXPECT_EQ(errorLines(), 1u);
        EXPECT_NE(Log::capture().last("prefs store").find(path), std::string::npos);
        // The old keys are not loaded either; the run starts empty and keeps its 9 in memory only.
        EXPECT_EQ(store->size(), 0u);
        store->setInt("Coins", 9);
        EXPECT_EQ(store->getInt("Coins"), 9);
    }
    // Compared after the store is closed, so a write at closing time would show up as well.
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(diskValue(path, "Coins"), "3");
}

TEST(PrefsStorePath, FlagThenEnvironmentThenDataHomeThenHome) {
    struct Case {
        const char* flag;
        const char* store;  // nullptr: unset
        const char* dataHome;
        const char* expected;
    };
    // Each row drops the source that won before it. An empty variable counts like an unset one,
    // and a data home that is not an absolute path is passed over in favour of HOME.
    const Case cases[] = {
        {"given.sqlite", "/s/prefs.sqlite", "/xdg", "given.sqlite"},
        {"", "/s/prefs.sqlite", "/xdg", "/s/prefs.sqlite"},
        {"", nullptr, "/xdg", "/xdg/trailhaul/prefs.sqlite"},
        {"", "", "", "/home/h/.local/share/trailhaul/prefs.sqlite"},
        {"", nullptr, "relative/data", "/home/h/.local/share/trailhaul/prefs.sqlite"},
        {"", nullptr, nullptr, "/home/h/.local/share/trailhaul/prefs.sqlite"},
    };
    const char* names[] = {"TRAILHAUL_STORE", "XDG_DATA_HOME", "HOME"};
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* value = std::getenv(names[i])) saved[i] = value;
    auto put = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const Case& c : cases) {
        put("TRAILHAUL_STORE", c.store);
        put("XDG_DATA_HOME", c.dataHome);
        put("HOME", "/home/h");
        EXPECT_EQ(resolveStorePath(c.flag), c.expected) << c.flag << " " << (c.store ? c.store : "(unset)");
    }
    // Puts the environment back for the other tests in this process; a variable that was unset
    // becomes unset again rather than empty.
    for (int i = 0; i < 3; ++i) put(names[i], saved[i] ? saved[i]->c_str() : nullptr);
}

}  // namespace
}  // namespace th
