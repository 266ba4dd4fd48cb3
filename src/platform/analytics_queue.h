// Analytics events kept in a local SQLite queue (a file of its own beside the preferences store)
// by a background thread, and uploaded from there in batches by HTTP POST as JSON lines, with
// retry and back-off. Queued events survive a crash of the game and go up after the next start.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace th {

class MainThreadQueue;

struct AnalyticsEvent {
    std::string name;
    std::vector<std::pair<std::string, std::string>> params;
    std::vector<std::pair<std::string, std::string>> userProperties;
    std::string userId;
    std::int64_t timeMs = 0;  // Unix milliseconds; 0: stamped when queued
};

struct AnalyticsQueueSettings {
    std::string path;          // the queue file
    std::string channel;       // which client the events come from ("mobile", "game")
    std::string collectorUrl;  // empty: events stay queued
    std::size_t maxQueued = 10000;  // beyond it the oldest events are dropped (and counted)
    std::size_t batchSize = 200;
    double timeoutSeconds = 15;
    std::chrono::milliseconds firstRetry{1000};  // doubles after each failed upload ...
    std::chrono::milliseconds maxRetry{60000};   // ... up to this
};

class AnalyticsQueue {
public:
    AnalyticsQueue(AnalyticsQueueSettings settings, MainThreadQueue& mainThread);
    ~AnalyticsQueue();  // stores what was handed over, then stops; an upload in flight is abandoned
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
    };
    Counts counts() const;
    // Waits (tests, quit) until what was handed over is in the file.
    void flush();
    // The JSON line an event is uploaded as. Public for tests.
    static std::string eventLine(const AnalyticsEvent& event, const std::string& channel, const std::string& eventId);

private:
    struct Db;
    void run();
    bool openDb(std::string& why);
    void store(std::vector<AnalyticsEvent>& events);
    // One batch up; false when it failed (the caller backs off).
    bool uploadBatch();

    const AnalyticsQueueSettings settings_;
    MainThreadQueue& mainThread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, stored_;
    std::vector<AnalyticsEvent> pending_;
    std::vector<std::function<void(bool, std::string)>> availabilityAsks_;
    std::size_t handedOver_ = 0, written_ = 0;
    bool stopping_ = false;
    std::atomic<bool> aborting_{false};
    Counts counts_;
    std::unique_ptr<Db> db_;
    std::string dbError_;
    std::string installId_;  // makes event ids unique across installations
    std::thread worker_;
};

// The queue file beside the store: prefs.sqlite -> prefs.analytics-mobile.sqlite.
std::string analyticsQueuePath(const std::string& storePath, const std::string& channel);

}  // namespace th
