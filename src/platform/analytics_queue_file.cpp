// The analytics queue's SQLite file (see analytics_queue_file.h).
#include "platform/analytics_queue_file.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/database_file.h"
#include "engine/log.h"
#include "engine/outside_input.h"

namespace th {

namespace fs = std::filesystem;

namespace {


// Each digit is one draw modulo 16, so the 16 characters that connect asks for come from 16 draws.
std::string randomHex(int length) {
    std::random_device device;
    std::mt19937_64 random(device());
    static const char* digits = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < length; ++i) id += digits[random() % 16];
    return id;
}

// A text column, or nothing when the value is missing.
std::optional<std::string> text(sqlite3_stmt* st, int column) {
    // The text is fetched before its byte count because sqlite3_column_text may convert the value,
    // and the count must be that of the converted form. Passing the count also keeps a zero byte
    // inside the value.
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    if (!value) return std::nullopt;
    return std::string(value, std::size_t(sqlite3_column_bytes(st, column)));
}

// The stored form of parameters and properties: a JSON object of texts, as append wrote it.
std::optional<std::vector<std::pair<std::string, std::string>>> pairs(
    const std::optional<std::string>& stored) {
    // Size and nesting are checked before parsing, so an oversized or deeply nested row is refused
    // without building a JSON tree from it.
    if (!stored || stored->size() > outside::kMaxStoredTextBytes ||
        outside::jsonNestingDepth(*stored) > outside::kMaxJsonDepth)
        return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which is no object, so the next
    // line refuses it too.
    const auto json = nlohmann::json::parse(*stored, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> result;
    // One value that is not a string refuses the whole column: {"level":"3"} gives one pair,
    // {"level":3} gives nothing. Keys come back in sorted order, not in the order the event had
    // them.
    for (const auto& [key, value] : json.items()) {
        if (!value.is_string()) return std::nullopt;
        result.emplace_back(key, value.get<std::string>());
    }
    return result;
}

// A repeated key keeps its last value: a=1 followed by a=2 is stored as {"a":"2"}. An empty list
// becomes {}, which pairs reads back as an empty list and not as damage.
std::string pairsText(const std::vector<std::pair<std::string, std::string>>& pairs) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : pairs) object[key] = value;
    // The game's own texts; a byte that is not UTF-8 is written as U+FFFD rather than refused.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Runs a statement whose rows are not needed; SQLITE_OK or the error.
int run(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

}  // namespace

// Makes at most two attempts on the same object: connect, and, only if that finds damage, connect
// again after the damaged file has been moved away.
std::unique_ptr<AnalyticsQueueFile> AnalyticsQueueFile::open(const std::string& path, std::string& why) {
    std::error_code ec;
    if (const fs::path folder = fs::path(path).parent_path(); !folder.empty())
        fs::create_directories(folder, ec);
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<AnalyticsQueueFile> file(new AnalyticsQueueFile(path));
    const Outcome outcome = file->connect(why);
    if (outcome == Outcome::Ok) return file;
    // The connection must be gone before the file is moved, or SQLite would still hold the old one
    // open.
    file->close();
    // Moving aside is only for a damaged file that exists on disk; an in-memory database or a path
    // with no entry has nothing to move.
    if (outcome == Outcome::Unusable || path == ":memory:" || !fileEntryPresent(path)) {
        why = "cannot use " + path + ": " + why;
        return nullptr;
    }
    std::string aside, moveError;
    if (!moveDatabaseAside(path, "analytics", aside, moveError)) {
        why = "cannot use " + path + ": " + why + "; could not move it aside: " + moveError;
        return nullptr;
    }
    Log::error("analytics: " + path + " cannot be used (" + why + "); moved it to " + aside +
               " and starting with an empty queue");
    if (file->connect(why) == Outcome::Ok) return file;
    file->close();
    why = "cannot make a fresh " + path + ": " + why;
    return nullptr;
}

AnalyticsQueueFile::~AnalyticsQueueFile() { close(); }

// Can be called repeatedly, since the pointer is cleared. It is also needed after a failed open,
// which normally still leaves a handle to release. Statements must be finalized first, because
// sqlite3_close refuses a connection that still has some.
void AnalyticsQueueFile::close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool AnalyticsQueueFile::exec(const char* sql) { return run(db_, sql) == SQLITE_OK; }

AnalyticsQueueFile::Outcome AnalyticsQueueFile::fail(int code, std::string& why) {
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    // The low byte is the primary result code, so extended codes are sorted with their family:
    // SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff is 11, SQLITE_CORRUPT.
    switch (code & 0xff) {
        // Only SQLite having read the file and found it damaged condemns it; anything else (a
        // full disk, permissions, a folder in the way) leaves the file for the next start.
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return Outcome::Damaged;
        default:
            return Outcome::Unusable;
    }
}

AnalyticsQueueFile::Outcome AnalyticsQueueFile::connect(std::string& why) {
    // Asked before the open, whose CREATE flag may bring the file into being.
    const bool madeNewFile = holdsNothing(path_);
    prepareSqlite();
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc, why);
    // Another connection's lock is waited for up to two seconds before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    // Checked before anything is written into it; closing must not checkpoint a WAL into a bad file.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    // A sound file gives the single row "ok"; otherwise the first row describes a problem. The
    // text is copied here because finalizing the statement frees it.
    const std::string verdict = rc == SQLITE_ROW ? text(st, 0).value_or("") : "";
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return fail(rc, why);
    if (verdict != "ok") {
        why = "integrity check failed: " + outside::escapeForLog(verdict);
        return Outcome::Damaged;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // A new file (a first start) is made without waiting for the disk: the switch to WAL, which
    // goes through a rollback journal, the tables and the install id take about eight syncs
    // otherwise. It holds no event yet; the first checkpoint after the first events syncs it all.
    if (madeNewFile && (rc = run(db_, "PRAGMA synchronous=OFF")) != SQLITE_OK) return fail(rc, why);
    // The chain stops at the first failure, leaving its code in rc for fail. AUTOINCREMENT keeps
    // the numbers of deleted events from being reused, which event ids built on them rely on.
    if ((rc = run(db_, "PRAGMA journal_mode=WAL")) != SQLITE_OK ||
        (!madeNewFile && (rc = run(db_, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) ||
        (rc = run(
             db_,
             "CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
             "params TEXT NOT NULL, properties TEXT NOT NULL, user TEXT NOT NULL, time_ms INTEGER NOT "
             "NULL)")) != SQLITE_OK ||
        (rc = run(db_, "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)")) !=
            SQLITE_OK)
        return fail(rc, why);
    // connect can run twice on one object, so an id from an earlier attempt must not linger.
    installId_.clear();
    sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE key='install'", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) installId_ = text(st, 0).value_or("");
    sqlite3_finalize(st);
    // Covers both a missing row and an empty value; OR REPLACE is there for the latter, whose key
    // already exists.
    if (installId_.empty()) {
        installId_ = randomHex(16);
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO meta(key, value) VALUES('install', ?)", -1, &st,
                           nullptr);
        sqlite3_bind_text(st, 1, installId_.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return fail(rc, why);
    }
    if (madeNewFile && (rc = run(db_, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, why);
    return Outcome::Ok;
}

// A failed query counts as zero, which append takes as being within the bound.
std::size_t AnalyticsQueueFile::count() {
    sqlite3_stmt* st = nullptr;
    std::int64_t value = 0;
    if (sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM events", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return std::size_t(value);
}

bool AnalyticsQueueFile::append(const std::vector<AnalyticsEvent>& events, std::size_t maxQueued,
                                std::size_t& dropped, std::string& why) {
    dropped = 0;
    // IMMEDIATE takes the write lock at once, so a competing writer is met here and not halfway
    // through the inserts.
    int rc = run(db_, "BEGIN IMMEDIATE");
    sqlite3_stmt* st = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(
            db_, "INSERT INTO events(name, params, properties, user, time_ms) VALUES(?,?,?,?,?)", -1, &st,
            nullptr);
    for (std::size_t i = 0; rc == SQLITE_OK && i < events.size(); ++i) {
        const AnalyticsEvent& e = events[i];
        const std::string params = pairsText(e.params);
        const std::string properties = pairsText(e.userProperties);
        sqlite3_bind_text(st, 1, e.name.c_str(), int(e.name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, params.c_str(), int(params.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, properties.c_str(), int(properties.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, e.userId.c_str(), int(e.userId.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 5, e.timeMs);
        rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        // The statement is reused for the next event, and SQLite rejects new bindings until it has
        // been reset.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (rc == SQLITE_OK) {
        // Counted inside the transaction, so the new rows are included: with 9990 stored, 200
        // added and a bound of 10000, 190 are dropped. If the new events alone exceed the bound,
        // the earliest of them go too.
        const std::size_t queued = count();
        if (queued > maxQueued) {
            dropped = queued - maxQueued;
            sqlite3_prepare_v2(
                db_, "DELETE FROM events WHERE seq IN (SELECT seq FROM events ORDER BY seq LIMIT ?)", -1, &st,
                nullptr);
            sqlite3_bind_int64(st, 1, std::int64_t(dropped));
            rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
            sqlite3_finalize(st);
        }
    }
    if (rc == SQLITE_OK) rc = run(db_, "COMMIT");
    if (rc == SQLITE_OK) return true;
    // Read before the rollback, which would replace the connection's message.
    why = sqlite3_errmsg(db_);
    // After some errors, such as a full disk, SQLite may already have rolled back by itself;
    // autocommit is then on again and there is no transaction left to end.
    if (!sqlite3_get_autocommit(db_)) run(db_, "ROLLBACK");
    // The rollback brought the deleted events back, so none count as dropped.
    dropped = 0;
    return false;
}

// Only reads: the rows stay in the file, and a further call returns them again until remove
// deletes them.
std::vector<AnalyticsQueueFile::Entry> AnalyticsQueueFile::oldest(std::size_t limit) {
    std::vector<Entry> entries;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_,
                       "SELECT seq, name, params, properties, user, time_ms FROM events ORDER BY seq LIMIT ?",
                       -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, std::int64_t(limit));
    while (sqlite3_step(st) == SQLITE_ROW) {
        Entry entry;
        entry.seq = sqlite3_column_int64(st, 0);
        const auto name = text(st, 1), user = text(st, 4);
        const auto params = pairs(text(st, 2)), properties = pairs(text(st, 3));
        // A damaged row is still returned, with its number but no event, so that it can be removed
        // and does not stay at the head of the queue. The type check matters because SQLite can
        // hold other types in an INTEGER column.
        if (name && user && params && properties && sqlite3_column_type(st, 5) == SQLITE_INTEGER)
            entry.event = AnalyticsEvent{*name, *params, *properties, *user, sqlite3_column_int64(st, 5)};
        entries.push_back(std::move(entry));
    }
    sqlite3_finalize(st);
    return entries;
}

// All or nothing: after a failure the numbered events remain queued. A number no longer in the
// file deletes nothing and is no error.
bool AnalyticsQueueFile::remove(const std::vector<std::int64_t>& seqs) {
    if (seqs.empty()) return true;
    int rc = run(db_, "BEGIN IMMEDIATE");
    sqlite3_stmt* st = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "DELETE FROM events WHERE seq = ?", -1, &st, nullptr);
    for (std::size_t i = 0; rc == SQLITE_OK && i < seqs.size(); ++i) {
        sqlite3_bind_int64(st, 1, seqs[i]);
        rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (rc == SQLITE_OK) rc = run(db_, "COMMIT");
    if (rc == SQLITE_OK) return true;
    Log::error("analytics: cannot remove sent events from " + path_ + ": " + sqlite3_errmsg(db_));
    if (!sqlite3_get_autocommit(db_)) run(db_, "ROLLBACK");
    return false;
}

}  // namespace th
