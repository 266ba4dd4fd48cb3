// The preferences file on SQLite: checks at open, moving a bad file aside, loading, batch commits.
#include "engine/prefs_db.h"

#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>

#include "engine/database_file.h"
#include "engine/log.h"

namespace th {

namespace fs = std::filesystem;

namespace {

constexpr const char* kVersionName = "schema_version";

// Prepares and runs a fixed statement whose rows are not needed; returns SQLITE_OK or the error.
int run(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

// Runs a fixed statement and returns the first column of its first row as text.
int firstText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            out.assign(text ? text : "", std::size_t(sqlite3_column_bytes(stmt, 0)));
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return rc;
}

// Keys hold 32-bit integers; a wider stored number keeps its sign and nearest value.
int clampedInt(const std::string& key, sqlite3_int64 value) {
    constexpr sqlite3_int64 lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (value >= lo && value <= hi) return int(value);
    const int clamped = value < lo ? int(lo) : int(hi);
    Log::warning("prefs store: key " + key + " holds " + std::to_string(value) +
                 ", outside 32 bits; it is read as " + std::to_string(clamped));
    return clamped;
}

}  // namespace

std::unique_ptr<PrefsDb> PrefsDb::open(const std::string& path, std::vector<PrefsEntry>& loaded) {
    std::error_code ec;
    if (const fs::path parent = fs::path(path).parent_path(); !parent.empty())
        fs::create_directories(parent, ec);

    std::unique_ptr<PrefsDb> db(new PrefsDb(path));
    std::string reason;
    const std::size_t before = loaded.size();
    Outcome outcome = db->connect(loaded, reason);
    if (outcome == Outcome::Ok) return db;
    db->close();
    loaded.resize(before);
    if (!fileEntryPresent(path)) {
        Log::error("prefs store: cannot create " + path + " (" + reason + "); nothing is saved this run");
        return nullptr;
    }
    if (outcome == Outcome::Unusable) {
        Log::error("prefs store: cannot use " + path + " (" + reason +
                   "); the file is left as it is, nothing is saved this run and the next start tries again");
        return nullptr;
    }
    std::string aside, moveError;
    if (!moveDatabaseAside(path, "prefs store", aside, moveError)) {
        Log::error("prefs store: " + path + " cannot be used (" + reason +
                   ") and could not be moved aside (" + moveError + "); nothing is saved this run");
        return nullptr;
    }
    Log::error("prefs store: " + path + " cannot be used (" + reason + "); moved it to " + aside +
               " and starting with an empty store");
    if (db->connect(loaded, reason) == Outcome::Ok) return db;
    db->close();
    loaded.resize(before);
    Log::error("prefs store: cannot create a fresh store at " + path + " (" + reason +
               "); nothing is saved this run");
    return nullptr;
}

PrefsDb::~PrefsDb() { close(); }

PrefsDb::Outcome PrefsDb::fail(int code, std::string& reason) {
    reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    switch (code & 0xff) {
        // Only SQLite having read the file and found it damaged condemns it.
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return Outcome::Bad;
        // Everything else (a full disk, no file handles left, a lock, permissions, a path that
        // cannot be opened) is a condition of the moment or of the machine: the file stays as it
        // is for the next start to try again.
        default:
            return Outcome::Unusable;
    }
}

PrefsDb::Outcome PrefsDb::connect(std::vector<PrefsEntry>& loaded, std::string& reason) {
    madeNewFile_ = holdsNothing(path_);
    prepareSqlite();
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc, reason);
    sqlite3_busy_timeout(db_, 2000);

    // Read-only checks first, so nothing is written into a file that turns out to be bad; closing
    // must not checkpoint its WAL into it either, until it has passed.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::string verdict;
    if ((rc = firstText(db_, "PRAGMA integrity_check", verdict)) != SQLITE_OK) return fail(rc, reason);
    if (verdict != "ok") {
        reason = "integrity check failed: " + verdict;
        return Outcome::Bad;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // Making a new file (its header's switch to WAL, which goes through a rollback journal, and
    // the schema) does not wait for the disk: about six syncs, 5 to 25 ms on a first start. The
    // file holds nothing yet that a power cut could lose, the writer's first checkpoint syncs it
    // with the first keys, and a file torn before that fails its checks at the next start and is
    // moved aside. A process crash loses nothing either way: the writes are with the system.
    if (madeNewFile_ && (rc = run(db_, "PRAGMA synchronous=OFF")) != SQLITE_OK) return fail(rc, reason);
    std::string mode;
    if ((rc = firstText(db_, "PRAGMA journal_mode=WAL", mode)) != SQLITE_OK) return fail(rc, reason);
    if (mode != "wal") Log::warning("prefs store: " + path_ + " runs in journal mode " + mode + ", not WAL");
    if (!madeNewFile_ && (rc = run(db_, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, reason);
    // Automatic checkpoints stall the committing thread for milliseconds; the writer checkpoints
    // when it is idle instead. The hook below replaces the automatic one and counts WAL pages.
    if ((rc = run(db_, "PRAGMA wal_autocheckpoint=0")) != SQLITE_OK) return fail(rc, reason);
    sqlite3_wal_hook(db_, &PrefsDb::onWalCommit, this);

    if (Outcome o = prepareSchema(reason); o != Outcome::Ok) return o;
    if (madeNewFile_ && (rc = run(db_, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, reason);
    if (Outcome o = load(loaded, reason); o != Outcome::Ok) return o;

    if ((rc = sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &begin_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, "ROLLBACK", -1, &rollback_, nullptr)) != SQLITE_OK ||
        (rc =
             sqlite3_prepare_v2(db_,
                                "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                                -1, &upsert_, nullptr)) != SQLITE_OK)
        return fail(rc, reason);
    return Outcome::Ok;
}

// The version row lets a later layout migrate older files; a file from a newer layout is left alone.
PrefsDb::Outcome PrefsDb::prepareSchema(std::string& reason) {
    int rc = run(db_, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return fail(rc, reason);
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* insert = nullptr;
    auto finish = [&](Outcome o) {
        sqlite3_finalize(select);
        sqlite3_finalize(insert);
        if (!sqlite3_get_autocommit(db_)) run(db_, "ROLLBACK");
        return o;
    };
    if ((rc = run(db_,
                  "CREATE TABLE IF NOT EXISTS store_info(name TEXT PRIMARY KEY, value INTEGER NOT NULL) "
                  "WITHOUT ROWID")) != SQLITE_OK ||
        (rc = run(db_,
                  "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value) "
                  "WITHOUT ROWID")) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db_, "SELECT value FROM store_info WHERE name = ?1", -1, &select,
                                 nullptr)) != SQLITE_OK)
        return finish(fail(rc, reason));
    sqlite3_bind_text(select, 1, kVersionName, -1, SQLITE_STATIC);
    rc = sqlite3_step(select);
    if (rc == SQLITE_ROW) {
        const sqlite3_int64 version = sqlite3_column_int64(select, 0);
        if (version > kSchemaVersion) {
            reason = "written by a newer version of the game (layout " + std::to_string(version) + ")";
            return finish(Outcome::Unusable);
        }
        // Older layouts would be migrated here; version 1 is the first.
    } else if (rc == SQLITE_DONE) {
        if ((rc = sqlite3_prepare_v2(db_, "INSERT INTO store_info(name, value) VALUES(?1, ?2)", -1, &insert,
                                     nullptr)) != SQLITE_OK)
            return finish(fail(rc, reason));
        sqlite3_bind_text(insert, 1, kVersionName, -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, kSchemaVersion);
        if ((rc = sqlite3_step(insert)) != SQLITE_DONE) return finish(fail(rc, reason));
    } else {
        return finish(fail(rc, reason));
    }
    if ((rc = run(db_, "COMMIT")) != SQLITE_OK) return finish(fail(rc, reason));
    return finish(Outcome::Ok);
}

PrefsDb::Outcome PrefsDb::load(std::vector<PrefsEntry>& loaded, std::string& reason) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return fail(rc, reason);
    auto text = [&](int column) {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return data ? std::string(data, std::size_t(sqlite3_column_bytes(stmt, column))) : std::string();
    };
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        PrefsEntry e;
        e.key = text(0);
        const int kind = sqlite3_column_int(stmt, 1);
        const int type = sqlite3_column_type(stmt, 2);
        if (kind < int(PrefsKind::Int) || kind > int(PrefsKind::String)) {
            Log::warning("prefs store: skipping key " + e.key + " of unknown kind " + std::to_string(kind));
            continue;
        }
        e.kind = PrefsKind(kind);
        // A value whose own type disagrees with its kind (a flipped bit, another program's write)
        // is taken as what it really holds, so a read of the expected kind warns (naming both)
        // instead of quietly returning a converted number.
        if (type == SQLITE_INTEGER) {
            e.kind = PrefsKind::Int;
            e.i = clampedInt(e.key, sqlite3_column_int64(stmt, 2));
        } else if (type == SQLITE_FLOAT) {
            e.kind = PrefsKind::Float;
            e.f = float(sqlite3_column_double(stmt, 2));
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            e.kind = PrefsKind::String;
            e.s = text(2);
        } else if (e.kind == PrefsKind::Float) {
            e.f = std::numeric_limits<float>::quiet_NaN();  // SQLite stores a NaN as NULL
        } else {
            // Kept present with its kind's default, so a marker that lost its value still counts
            // as written.
            Log::warning("prefs store: key " + e.key + " holds no value; it reads as " +
                         (e.kind == PrefsKind::Int ? "0" : "empty"));
        }
        loaded.push_back(std::move(e));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return fail(rc, reason);
    return Outcome::Ok;
}

bool PrefsDb::commit(const std::vector<PrefsEntry>& entries) {
    if (entries.empty()) return true;
    auto failed = [&](sqlite3_stmt* stmt) {
        lastError_ = sqlite3_errmsg(db_);
        sqlite3_reset(stmt);
        if (!sqlite3_get_autocommit(db_)) {
            sqlite3_step(rollback_);
            sqlite3_reset(rollback_);
        }
        return false;
    };
    if (sqlite3_step(begin_) != SQLITE_DONE) return failed(begin_);
    sqlite3_reset(begin_);
    for (const PrefsEntry& e : entries) {
        sqlite3_bind_text64(upsert_, 1, e.key.data(), e.key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_int(upsert_, 2, int(e.kind));
        switch (e.kind) {
            case PrefsKind::Int:
                sqlite3_bind_int(upsert_, 3, e.i);
                break;
            case PrefsKind::Float:
                if (std::isnan(e.f))
                    sqlite3_bind_null(upsert_, 3);
                else
                    sqlite3_bind_double(upsert_, 3, double(e.f));
                break;
            case PrefsKind::String:
                sqlite3_bind_text64(upsert_, 3, e.s.data(), e.s.size(), SQLITE_STATIC, SQLITE_UTF8);
                break;
        }
        if (sqlite3_step(upsert_) != SQLITE_DONE) return failed(upsert_);
        sqlite3_reset(upsert_);
    }
    if (sqlite3_step(commit_) != SQLITE_DONE) return failed(commit_);
    sqlite3_reset(commit_);
    return true;
}

void PrefsDb::checkpoint(bool truncate) {
    int logPages = 0, copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(
        db_, nullptr, truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
    // A reader holding an old snapshot can stop a checkpoint short; the writer tries again later.
    if (rc == SQLITE_OK && copied >= logPages) walPages_ = 0;
}

int PrefsDb::onWalCommit(void* self, sqlite3*, const char*, int pages) {
    static_cast<PrefsDb*>(self)->walPages_ = pages;
    return SQLITE_OK;
}

void PrefsDb::close() {
    for (sqlite3_stmt** stmt : {&begin_, &commit_, &rollback_, &upsert_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    walPages_ = 0;
}

}  // namespace th
