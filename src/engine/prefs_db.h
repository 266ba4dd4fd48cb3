// The preferences file: opening with checks, moving a bad file aside, loading, committing batches.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/prefs_entry.h"

struct sqlite3;
struct sqlite3_stmt;

namespace th {

// One SQLite connection to the store file. Used by one thread at a time: the main thread
// while opening, then only the writer thread (or a benchmark that calls commit directly).
class PrefsDb {
public:
    static constexpr int kSchemaVersion = 1;

    // Opens path (creating its parent folders), checks it and appends every stored row to loaded.
    // A file that SQLite reads and finds damaged (not a database, corrupt pages, a failed
    // integrity check) is moved aside with one error line and a fresh file is made at path. Any
    // other failure (full disk, no file handles, locked, read-only, a newer layout) leaves the
    // file untouched and returns null with one error line: the caller keeps its values in memory
    // only, and the next start tries the file again.
    static std::unique_ptr<PrefsDb> open(const std::string& path, std::vector<PrefsEntry>& loaded);
    ~PrefsDb();
    PrefsDb(const PrefsDb&) = delete;
    PrefsDb& operator=(const PrefsDb&) = delete;

    // Writes all entries in one transaction; on failure rolls back and returns false.
    bool commit(const std::vector<PrefsEntry>& entries);
    // Copies the WAL into the main file; truncate also empties the WAL file. Both sync to disk.
    void checkpoint(bool truncate);
    // Pages in the WAL that no checkpoint has copied yet.
    int walPages() const { return walPages_; }
    const std::string& lastError() const { return lastError_; }
    const std::string& path() const { return path_; }
    // True when this open made the file (none was there, or an empty one, or a damaged one was
    // moved aside): a first start, whose first frames the writer gathers into one commit.
    bool madeNewFile() const { return madeNewFile_; }

private:
    enum class Outcome { Ok, Bad, Unusable };
    explicit PrefsDb(std::string path) : path_(std::move(path)) {}
    Outcome connect(std::vector<PrefsEntry>& loaded, std::string& reason);
    Outcome prepareSchema(std::string& reason);
    Outcome load(std::vector<PrefsEntry>& loaded, std::string& reason);
    Outcome fail(int code, std::string& reason);
    void close();
    static int onWalCommit(void* self, sqlite3* db, const char* name, int pages);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    int walPages_ = 0;
    bool madeNewFile_ = false;
    std::string lastError_;
};

}  // namespace th
