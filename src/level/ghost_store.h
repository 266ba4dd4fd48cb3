// Where ghosts are kept: one file per level and truck in a folder beside the preferences store.
// Reading, checking and writing run on a worker thread of their own; a load's result reaches the
// main thread through its queue, so no frame waits on the disk.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/services.h"
#include "level/ghost_file.h"

namespace th {

class MainThreadQueue;

class GhostStore : public FinishesInBackground {
   public:
    // `folder` "" keeps no ghosts (a store with no file): saves are dropped, loads find none.
    explicit GhostStore(std::string folder);
    // Finishes every queued save, so a quit never loses the ghost of the last run.
    ~GhostStore();
    // The worker finishes the queued saves and stops, while the caller goes on.
    void beginFinishing() override;
    GhostStore(const GhostStore&) = delete;
    GhostStore& operator=(const GhostStore&) = delete;

    // The ghosts folder for a store file: <store's folder>/ghosts, or "" for a store without a file.
    static std::string folderBeside(const std::string& storePath);
    std::string pathFor(int level, int truck) const;
    bool enabled() const { return !folder_.empty(); }

    // Queues the run to replace the level's ghost for its truck.
    void save(GhostRun run);
    // Queues the run to replace the ghost of its level and truck only when it beats that ghost's
    // time by the best-time rule (whole minutes, then whole seconds), or when there is none (or
    // the stored one is refused).
    void saveIfBetter(GhostRun run);
    using Loaded = std::function<void(std::shared_ptr<const GhostRun>)>;
    // Reads the ghost on the worker and calls `done` on the main thread with it, or with null
    // when there is none or it was refused (one warning line says why).
    void load(int level, int truck, MainThreadQueue& mainThread, Loaded done);

    // For the console and tests, which may wait: every queued job done, then the file read now.
    std::optional<GhostRun> readNow(int level, int truck, std::string* why);
    // Waits for the queued jobs, then deletes the ghost. False when there was none.
    bool clear(int level, int truck);
    void flush();

   private:
    void run();
    void enqueue(std::function<void()> job);

    const std::string folder_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace th
