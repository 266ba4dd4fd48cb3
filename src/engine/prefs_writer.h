// The store's writer thread: commits the batches the main thread hands over, off the frame.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/prefs_db.h"
#include "engine/prefs_entry.h"

namespace th {

// The main thread only ever takes the queue lock for a moment; all SQLite work is on the thread.
class PrefsWriter {
public:
    using Batch = std::vector<PrefsEntry>;

    // On a file the open just made (a first start), the first commit waits up to
    // kFirstCommitGather for more frames, so the first scene's keys and the first-run defaults
    // that follow a few frames later reach the file in one transaction. A pause, a wait for idle
    // or the stop commits at once.
    explicit PrefsWriter(std::unique_ptr<PrefsDb> db);
    ~PrefsWriter();  // stop()
    PrefsWriter(const PrefsWriter&) = delete;
    PrefsWriter& operator=(const PrefsWriter&) = delete;

    // An empty batch whose storage an earlier hand-over left behind, so frames rarely allocate it.
    Batch takeSpare();
    // Queues one frame's changed keys. durable also asks for a checkpoint after the commit, which
    // syncs the WAL to disk (the application may be killed while paused). Never blocks on the disk.
    void submit(Batch batch, bool durable);
    // Returns once every batch submitted so far has been through a commit attempt (ends the
    // first commit's gathering).
    void waitIdle();
    // Transactions that reached the file so far (for the first start's single commit).
    std::uint64_t commits() const;
    // The quit's first step: commits what is queued and checkpoints the WAL into the file (its
    // syncs) now, while the caller goes on; later batches are still taken. stop() then finds
    // nothing left to sync unless more came.
    void beginFinishing();
    // Commits what is queued, checkpoints, closes the file and ends the thread. Idempotent.
    void stop();
    // After stop: changed keys whose last commit attempt failed, so they never reached the file.
    std::size_t unsavedKeys() const { return unsaved_; }

private:
    void run();
    bool commitWork(std::vector<Batch>& work);

    // How long the writer waits for more work before it checkpoints the WAL.
    static constexpr std::chrono::milliseconds kIdleCheckpoint{250};
    // A WAL this long is checkpointed even while busy, so a game that writes every frame stays bounded.
    static constexpr int kMaxWalPages = 1000;
    static constexpr std::size_t kMaxSpares = 4;
    // A first start's frames come microseconds (headless) to a few display frames apart.
    static constexpr std::chrono::milliseconds kFirstCommitGather{250};

    std::unique_ptr<PrefsDb> db_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<Batch> queue_;
    std::vector<Batch> spares_;
    std::uint64_t submitted_ = 0;
    std::uint64_t done_ = 0;
    bool durable_ = false;
    bool stopping_ = false;
    bool finishing_ = false;  // beginFinishing: commit and checkpoint as at the stop
    bool flush_ = false;  // a waitIdle caller is waiting: no more gathering
    bool gathering_ = false;  // the first commit on a new file is still to come
    std::chrono::steady_clock::time_point gatherUntil_;
    std::uint64_t commits_ = 0;
    // Writer thread only: entries of a failed commit, retried with the next one.
    Batch pending_;
    bool failing_ = false;
    std::size_t unsaved_ = 0;  // written by the thread before it ends, read after the join
    std::thread thread_;
};

}  // namespace th
