#include "platform/analytics_queue.h"

#include <sqlite3.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/web_request.h"
#include "platform/blocking_http_post.h"
#include "platform/curl_global.h"

namespace th {

namespace {

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string randomHex(int length) {
    std::random_device device;
    std::mt19937_64 random(device());
    static const char* digits = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < length; ++i) id += digits[random() % 16];
    return id;
}

nlohmann::json pairsToJson(const std::vector<std::pair<std::string, std::string>>& pairs) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : pairs) object[key] = value;
    return object;
}

}  // namespace

// The queue file, used by the worker thread only.
struct AnalyticsQueue::Db {
    sqlite3* db = nullptr;
    ~Db() {
        if (db) sqlite3_close(db);
    }
    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    std::int64_t scalar(const char* sql) {
        sqlite3_stmt* st = nullptr;
        std::int64_t value = 0;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return value;
    }
};

std::string analyticsQueuePath(const std::string& storePath, const std::string& channel) {
    std::filesystem::path path(storePath);
    const std::string stem = path.stem().string();
    return (path.parent_path() / (stem + ".analytics-" + channel + ".sqlite")).string();
}

AnalyticsQueue::AnalyticsQueue(AnalyticsQueueSettings settings, MainThreadQueue& mainThread)
    : settings_(std::move(settings)), mainThread_(mainThread) {
    ensureCurlGlobalInit();
    worker_ = std::thread([this] { run(); });
}

AnalyticsQueue::~AnalyticsQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        availabilityAsks_.clear();
    }
    aborting_ = true;
    wake_.notify_all();
    worker_.join();
}

void AnalyticsQueue::enqueue(AnalyticsEvent event) {
    if (event.timeMs == 0) event.timeMs = nowMs();
    bool wasEmpty;
    {
        std::lock_guard lock(mutex_);
        wasEmpty = pending_.empty();
        pending_.push_back(std::move(event));
        ++handedOver_;
    }
    // The worker is already awake for a non-empty list: no second wake-up on the frame's path.
    if (wasEmpty) wake_.notify_one();
}

void AnalyticsQueue::checkAvailable(std::function<void(bool, std::string)> done) {
    {
        std::lock_guard lock(mutex_);
        availabilityAsks_.push_back(std::move(done));
    }
    wake_.notify_one();
}

AnalyticsQueue::Counts AnalyticsQueue::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

void AnalyticsQueue::flush() {
    std::unique_lock lock(mutex_);
    const std::size_t target = handedOver_;
    stored_.wait(lock, [&] { return written_ >= target || stopping_; });
}

std::string AnalyticsQueue::eventLine(const AnalyticsEvent& event, const std::string& channel,
                                      const std::string& eventId) {
    nlohmann::json line = {
        {"eventId", eventId},
        {"channel", channel},
        {"name", event.name},
        {"params", pairsToJson(event.params)},
        {"userProperties", pairsToJson(event.userProperties)},
        {"timeMs", event.timeMs},
        {"userId", event.userId},
    };
    return line.dump();
}

bool AnalyticsQueue::openDb(std::string& why) {
    auto db = std::make_unique<Db>();
    std::error_code ec;
    const auto folder = std::filesystem::path(settings_.path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (sqlite3_open_v2(settings_.path.c_str(), &db->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        why = "cannot open " + settings_.path + ": " + (db->db ? sqlite3_errmsg(db->db) : "out of memory");
        return false;
    }
    sqlite3_busy_timeout(db->db, 2000);
    if (!db->exec("PRAGMA journal_mode=WAL") || !db->exec("PRAGMA synchronous=NORMAL") ||
        !db->exec("CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                  "params TEXT NOT NULL, properties TEXT NOT NULL, user TEXT NOT NULL, time_ms INTEGER NOT NULL)") ||
        !db->exec("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)")) {
        why = "cannot use " + settings_.path + ": " + sqlite3_errmsg(db->db);
        return false;
    }
    // The installation's id, kept in the file: event ids stay unique across restarts.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db->db, "SELECT value FROM meta WHERE key='install'", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) installId_ = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (installId_.empty()) {
        installId_ = randomHex(16);
        sqlite3_prepare_v2(db->db, "INSERT OR REPLACE INTO meta(key, value) VALUES('install', ?)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, installId_.c_str(), -1, SQLITE_TRANSIENT);
        const bool ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        if (!ok) {
            why = "cannot write " + settings_.path + ": " + sqlite3_errmsg(db->db);
            return false;
        }
    }
    db_ = std::move(db);
    std::lock_guard lock(mutex_);
    counts_.queued = std::size_t(db_->scalar("SELECT COUNT(*) FROM events"));
    return true;
}

void AnalyticsQueue::store(std::vector<AnalyticsEvent>& events) {
    if (events.empty() || !db_) return;
    sqlite3* db = db_->db;
    db_->exec("BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO events(name, params, properties, user, time_ms) VALUES(?,?,?,?,?)", -1, &st,
                       nullptr);
    for (const AnalyticsEvent& e : events) {
        const std::string params = pairsToJson(e.params).dump();
        const std::string properties = pairsToJson(e.userProperties).dump();
        sqlite3_bind_text(st, 1, e.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, params.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, properties.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, e.userId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 5, e.timeMs);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    std::int64_t count = db_->scalar("SELECT COUNT(*) FROM events");
    std::int64_t dropped = 0;
    if (count > std::int64_t(settings_.maxQueued)) {
        dropped = count - std::int64_t(settings_.maxQueued);
        sqlite3_prepare_v2(db, "DELETE FROM events WHERE seq IN (SELECT seq FROM events ORDER BY seq LIMIT ?)", -1, &st,
                           nullptr);
        sqlite3_bind_int64(st, 1, dropped);
        sqlite3_step(st);
        sqlite3_finalize(st);
        count -= dropped;
    }
    if (!db_->exec("COMMIT")) {
        Log::error("analytics: cannot store events in " + settings_.path + ": " + sqlite3_errmsg(db));
        db_->exec("ROLLBACK");
        return;
    }
    std::size_t droppedInAll;
    {
        std::lock_guard lock(mutex_);
        counts_.queued = std::size_t(count);
        counts_.dropped += std::size_t(dropped);
        droppedInAll = counts_.dropped;
    }
    if (dropped > 0)
        Log::warning("analytics: " + settings_.channel + " queue full; dropped the " + std::to_string(dropped) +
                     " oldest events (" + std::to_string(droppedInAll) + " so far)");
}

bool AnalyticsQueue::uploadBatch() {
    sqlite3* db = db_->db;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT seq, name, params, properties, user, time_ms FROM events ORDER BY seq LIMIT ?", -1,
                       &st, nullptr);
    sqlite3_bind_int64(st, 1, std::int64_t(settings_.batchSize));
    std::string body;
    std::int64_t first = -1, last = -1;
    std::size_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::int64_t seq = sqlite3_column_int64(st, 0);
        AnalyticsEvent e;
        e.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        auto params = nlohmann::json::parse(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), nullptr, false);
        auto props = nlohmann::json::parse(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)), nullptr, false);
        if (params.is_object())
            for (auto& [k, v] : params.items()) e.params.emplace_back(k, v.is_string() ? v.get<std::string>() : v.dump());
        if (props.is_object())
            for (auto& [k, v] : props.items())
                e.userProperties.emplace_back(k, v.is_string() ? v.get<std::string>() : v.dump());
        e.userId = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
        e.timeMs = sqlite3_column_int64(st, 5);
        body += eventLine(e, settings_.channel, installId_ + "-" + std::to_string(seq)) + "\n";
        if (first < 0) first = seq;
        last = seq;
        ++n;
    }
    sqlite3_finalize(st);
    if (n == 0) return true;

    const BlockingPostReply reply = blockingHttpPost(settings_.collectorUrl, "application/x-ndjson", body,
                                                     settings_.timeoutSeconds, aborting_, false);
    if (!reply.error.empty()) {
        Log::warning("analytics: upload of " + std::to_string(n) + " events failed: " + reply.error);
        return false;
    }
    // Only what the collector took leaves the file; a crash before this line sends the batch
    // again after the next start, with the same event ids.
    sqlite3_prepare_v2(db, "DELETE FROM events WHERE seq BETWEEN ? AND ?", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, first);
    sqlite3_bind_int64(st, 2, last);
    sqlite3_step(st);
    sqlite3_finalize(st);
    const auto left = std::size_t(db_->scalar("SELECT COUNT(*) FROM events"));
    std::lock_guard lock(mutex_);
    counts_.queued = left;
    counts_.uploaded += n;
    return true;
}

void AnalyticsQueue::run() {
    using Clock = std::chrono::steady_clock;
    auto retryIn = settings_.firstRetry;
    Clock::time_point nextUpload = Clock::now();
    std::string refusal;
    if (!settings_.collectorUrl.empty()) {
        refusal = webAddressRefusal(settings_.collectorUrl);
        if (!refusal.empty()) Log::error("analytics: collector address refused: " + refusal);
    }
    const bool canUpload = !settings_.collectorUrl.empty() && refusal.empty();
    // Opened at once, so events a killed run left behind go up without waiting for new ones.
    if (!openDb(dbError_)) Log::error("analytics: " + dbError_);
    for (;;) {
        std::vector<AnalyticsEvent> events;
        std::vector<std::function<void(bool, std::string)>> asks;
        bool stopping;
        {
            std::unique_lock lock(mutex_);
            auto ready = [&] { return stopping_ || !pending_.empty() || !availabilityAsks_.empty(); };
            const bool wantUpload = canUpload && db_ && counts_.queued > 0;
            if (wantUpload)
                wake_.wait_until(lock, nextUpload, ready);
            else
                wake_.wait(lock, ready);
            events.swap(pending_);
            asks.swap(availabilityAsks_);
            stopping = stopping_;
        }
        for (auto& ask : asks)
            mainThread_.post([ask = std::move(ask), ok = bool(db_), why = dbError_] { ask(ok, why); });
        if (db_) store(events);
        {
            std::lock_guard lock(mutex_);
            written_ += events.size();
        }
        stored_.notify_all();
        if (stopping) return;
        if (canUpload && db_ && Clock::now() >= nextUpload) {
            bool more;
            {
                std::lock_guard lock(mutex_);
                more = counts_.queued > 0;
            }
            if (!more) continue;
            if (uploadBatch()) {
                retryIn = settings_.firstRetry;
                nextUpload = Clock::now();
            } else {
                nextUpload = Clock::now() + retryIn;
                retryIn = std::min(retryIn * 2, settings_.maxRetry);
            }
        }
    }
}

}  // namespace th
