// The analytics queue's SQLite file: opened with checks (a file SQLite finds damaged is moved
// aside, as the preferences store's is), events appended under the queue's bound, read back
// oldest first with damaged entries told apart, and removed once sent. Worker thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/analytics_queue.h"

struct sqlite3;

namespace th {

class AnalyticsQueueFile {
public:
    // Opens path (creating it and its folder). A file that SQLite reads and finds damaged (not a
    // database, corrupt pages, a failed integrity check) is moved to path.broken-<time> with one
    // error line and a fresh file made. Null, with why, when no usable file could be had.
    static std::unique_ptr<AnalyticsQueueFile> open(const std::string& path, std::string& why);
    ~AnalyticsQueueFile();
    AnalyticsQueueFile(const AnalyticsQueueFile&) = delete;
    AnalyticsQueueFile& operator=(const AnalyticsQueueFile&) = delete;

    // Random, kept in the file: with the entry's number it makes event ids unique everywhere.
    const std::string& installId() const { return installId_; }
    std::size_t count();

    // Appends the events, then drops the oldest beyond maxQueued, in one transaction. False with
    // why when the file could not take them (a full disk, an I/O error): nothing was written.
    bool append(const std::vector<AnalyticsEvent>& events, std::size_t maxQueued, std::size_t& dropped,
                std::string& why);

    struct Entry {
        std::int64_t seq = 0;
        std::optional<AnalyticsEvent> event;  // nothing: damaged (a value missing or not readable)
    };
    // Up to limit entries, oldest first.
    std::vector<Entry> oldest(std::size_t limit);
    // Removes the entries of these numbers in one transaction.
    bool remove(const std::vector<std::int64_t>& seqs);

private:
    enum class Outcome { Ok, Damaged, Unusable };
    explicit AnalyticsQueueFile(std::string path) : path_(std::move(path)) {}
    Outcome connect(std::string& why);
    Outcome fail(int code, std::string& why);
    void close();
    bool exec(const char* sql);

    std::string path_;
    sqlite3* db_ = nullptr;
    std::string installId_;
};

}  // namespace th
