// The store's writer thread: merges queued batches, commits them, checkpoints when idle.
#include "engine/prefs_writer.h"

#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/log.h"

namespace th {

// Runs a background thread that turns queued batches into database transactions. submit queues
// work and raises flags under mutex_; run takes both in one step, releases the lock, lets
// commitWork merge and commit, then checkpoints if asked and publishes progress for waitIdle.
// Entries of a failed commit stay in pending_ and join the next attempt. The thread uses the other
// members at once, so thread_ must remain the last one declared, and stop must join it before they
// are destroyed.
PrefsWriter::PrefsWriter(std::unique_ptr<PrefsDb> db)
    : db_(std::move(db)),
      gathering_(db_->madeNewFile()),
      gatherUntil_(std::chrono::steady_clock::now() + kFirstCommitGather),
      thread_([this] { run(); }) {}

PrefsWriter::~PrefsWriter() { stop(); }

PrefsWriter::Batch PrefsWriter::takeSpare() {
    std::lock_guard lock(mutex_);
    if (spares_.empty()) return {};
    Batch batch = std::move(spares_.back());
    spares_.pop_back();
    return batch;
}

void PrefsWriter::submit(Batch batch, bool durable) {
    {
        std::lock_guard lock(mutex_);
        // Once stop() has been called, a batch arriving here is dropped.
        if (stopping_) return;
        if (!batch.empty()) {
            queue_.push_back(std::move(batch));
            ++submitted_;
        }
        // Or-ing keeps an earlier durable request alive when an ordinary frame follows before the
        // thread wakes.
        durable_ = durable_ || durable;
    }
    wake_.notify_one();
}

void PrefsWriter::waitIdle() {
    std::unique_lock lock(mutex_);
    // Set before the notify so that a thread gathering its first commit sees it and stops waiting.
    flush_ = true;
    wake_.notify_one();
    idle_.wait(lock, [&] { return done_ == submitted_; });
}

std::uint64_t PrefsWriter::commits() const {
    std::lock_guard lock(mutex_);
    return commits_;
}

void PrefsWriter::beginFinishing() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        finishing_ = true;
    }
    wake_.notify_one();
}

void PrefsWriter::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void PrefsWriter::run() {
    std::vector<Batch> work;
    for (;;) {
        bool durable = false, finishing = false, stopping = false;
        std::uint64_t upTo = 0;
        {
            std::unique_lock lock(mutex_);
            auto ready = [&] { return !queue_.empty() || durable_ || finishing_ || stopping_; };
            if (!ready()) {
                // With no WAL pages and no failed entries there is nothing to do later, so the
                // thread sleeps without a timeout.
                if (db_->walPages() == 0 && pending_.empty()) {
                    wake_.wait(lock, ready);
                } else if (!wake_.wait_for(lock, kIdleCheckpoint, ready)) {
                    // Quiet for a while: the moment to retry a failed commit and to checkpoint.
                    lock.unlock();
                    // work is empty here, so this retries pending_ alone. The lock must be
                    // released first, because commitWork takes mutex_ itself.
                    commitWork(work);
                    if (db_->walPages() > 0) db_->checkpoint(false);
                    continue;
                }
            }
            if (gathering_ && !queue_.empty()) {
                // The first commit of a new file: let the next frames join it.
                wake_.wait_until(lock, gatherUntil_, [&] { return durable_ || finishing_ || stopping_ || flush_; });
                gathering_ = false;
            }
            // Queue, flags and count are taken under one lock hold, so a durable request stays
            // with its batch. If submitted_ is 5 here and a sixth batch arrives during the commit,
            // done_ becomes 5 and waitIdle keeps waiting.
            work.swap(queue_);
            durable = std::exchange(durable_, false);
            finishing = std::exchange(finishing_, false);
            stopping = stopping_;
            upTo = submitted_;
        }
        commitWork(work);
        if (stopping) {
            db_->checkpoint(true);
            // Read after the last commit attempt; the log line needs db_ for its path, so the
            // reset comes last.
            unsaved_ = pending_.size();
            if (!pending_.empty())
                Log::error("prefs store: " + std::to_string(pending_.size()) +
                           " changed keys could not be saved to " + db_->path());
            db_.reset();
        } else if (finishing) {
            // As the stop does, so that the stop, when nothing more comes, has nothing to sync.
            db_->checkpoint(true);
        } else if (durable || db_->walPages() > kMaxWalPages) {
            db_->checkpoint(false);
        }
        {
            std::lock_guard lock(mutex_);
            // Advances after a failed commit too, so waitIdle cannot hang on an unusable disk.
            done_ = upTo;
            flush_ = false;
            for (Batch& batch : work) {
                if (spares_.size() >= kMaxSpares) break;
                // clear() keeps the capacity, which is what takeSpare() passes on.
                batch.clear();
                spares_.push_back(std::move(batch));
            }
        }
        work.clear();
        idle_.notify_all();
        if (stopping) return;
    }
}

// Commits the pending entries and the given batches as one transaction; later values win.
bool PrefsWriter::commitWork(std::vector<Batch>& work) {
    if (work.empty() && pending_.empty()) return true;
    bool ok;
    if (work.size() == 1 && pending_.empty()) {
        ok = db_->commit(work.front());
        // Copied, not moved, so the batch keeps its storage for the spares.
        if (!ok) pending_ = work.front();
    } else {
        // The views point into merged's keys: reserve so they never move, and never reassign a key.
        Batch merged = std::move(pending_);
        pending_.clear();
        std::size_t total = merged.size();
        for (const Batch& batch : work) total += batch.size();
        merged.reserve(total);
        std::unordered_map<std::string_view, std::size_t> slot;
        for (std::size_t i = 0; i < merged.size(); ++i) slot.emplace(merged[i].key, i);
        for (Batch& batch : work)
            for (PrefsEntry& e : batch) {
                auto it = slot.find(std::string_view(e.key));
                if (it == slot.end()) {
                    merged.push_back(std::move(e));
                    slot.emplace(merged.back().key, merged.size() - 1);
                    continue;
                }
                // With a=1 pending and a batch of a=2, b=3, the a entry is overwritten in place
                // and b appended: one transaction with a=2, b=3.
                PrefsEntry& kept = merged[it->second];
                kept.kind = e.kind;
                kept.i = e.i;
                kept.f = e.f;
                kept.s = std::move(e.s);
            }
        ok = db_->commit(merged);
        if (!ok) pending_ = std::move(merged);
    }
    if (ok) {
        std::lock_guard lock(mutex_);
        ++commits_;
    }
    // Logs on a change of state only, so repeated failures give one error and the recovery one
    // info line.
    if (!ok && !failing_)
        Log::error("prefs store: could not save to " + db_->path() + " (" + db_->lastError() +
                   "); will retry");
    else if (ok && failing_)
        Log::info("prefs store: saving to " + db_->path() + " works again");
    failing_ = !ok;
    return ok;
}

}  // namespace th
