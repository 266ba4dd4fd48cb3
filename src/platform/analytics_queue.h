// Analytics events kept in a local SQLite queue (a file of its own beside the preferences store)
// by a background thread, and uploaded from there in batches by HTTP POST (JSON lines to a
// collector, or a ClickHouse insert: analytics_formats.h), with retry and back-off. Queued events
// survive a crash of the game and go up after the next start.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace th {

class AnalyticsQueueFile;
class MainThreadQueue;

struct AnalyticsEvent {
    std::string name;
    std::vector<std::pair<std::string, std::string>> params;
    std::vector<std::pair<std::string, std::string>> userProperties;
    std::string userId;
    std::int64_t timeMs = 0;  // Unix milliseconds; 0: stamped when queued
};

struct AnalyticsQueueSettings {
    std::string path;       // the queue file
    std::string channel;    // which client the events come from ("mobile", "game")
    std::string uploadUrl;  // the collector, or ClickHouse's HTTP interface; empty: events stay queued
    std::string format = "collector";        // or "clickhouse"; anything else: events stay queued
    std::string table = "trailhaul.events";  // ClickHouse's table, as database.table
    std::string user;                        // basic authentication when not empty
    std::string password;                    // of user; a secret, never logged
    std::string deviceId;                    // the installation's device id, sent in ClickHouse rows
    std::size_t maxQueued = 10000;           // beyond it the oldest events are dropped (and counted)
    std::size_t batchSize = 200;
    double timeoutSeconds = 15;
    std::chrono::milliseconds firstRetry{1000};  // doubles after each failed upload ...
    std::chrono::milliseconds maxRetry{60000};   // ... up to this (uploads, and stores that failed)
};

class AnalyticsQueue {
public:
    AnalyticsQueue(AnalyticsQueueSettings settings, MainThreadQueue& mainThread);
    ~AnalyticsQueue();  // stores what was handed over, then stops; an upload in flight is abandoned
    // The first half of the destructor: the worker stores what was handed over and stops, while
    // the caller goes on. Events enqueued after it are not stored.
    void beginFinishing();
    AnalyticsQueue(const AnalyticsQueue&) = delete;
    AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

    // Main thread; returns at once (the event is written by the worker).
    void enqueue(AnalyticsEvent event);
    // Answers on the main thread whether the queue file could be opened.
    void checkAvailable(std::function<void(bool available, std::string why)> done);

    struct Counts {
        std::size_t queued = 0;    // in the file, not yet uploaded
        std::size_t uploaded = 0;  // by this process
        std::size_t dropped = 0;   // by this process, over the bound
        std::size_t held = 0;      // in memory only: the file could not take them (full disk); retried
    };
    Counts counts() const;
    // Waits (tests, quit) until what was handed over is in the file, or held when the file
    // could not take it.
    void flush();

private:
    void run();
    bool openDb(std::string& why);
    // Stores the held events and then these; what the file cannot take stays held. False then.
    bool store(std::vector<AnalyticsEvent>& events);
    void holdUnstored(std::vector<AnalyticsEvent> events);
    // One batch up to url; false when it failed (the caller backs off).
    bool uploadBatch(const std::string& url);

    const AnalyticsQueueSettings settings_;
    MainThreadQueue& mainThread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, stored_;
    std::vector<AnalyticsEvent> pending_;
    std::vector<AnalyticsEvent> held_;  // worker only: events the file could not take yet
    std::vector<std::function<void(bool, std::string)>> availabilityAsks_;
    std::size_t handedOver_ = 0, written_ = 0;
    bool stopping_ = false;
    std::atomic<bool> aborting_{false};
    Counts counts_;
    std::unique_ptr<AnalyticsQueueFile> db_;  // worker only; null when the file could not be had
    std::string dbError_;
    std::string installId_;  // makes event ids unique across installations
    std::thread worker_;
};

// The queue file beside the store: prefs.sqlite -> prefs.analytics-mobile.sqlite.
std::string analyticsQueuePath(const std::string& storePath, const std::string& channel);

}  // namespace th
