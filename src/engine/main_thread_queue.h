// Work posted from background threads, run on the main thread at the start of the next frame.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace th {

class MainThreadQueue {
public:
    void post(std::function<void()> task) {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        pending_.store(tasks_.size(), std::memory_order_release);
    }

    // Runs what was posted before the call; tasks posted while draining wait for the next drain.
    std::size_t drain() {
        // Nearly every frame finds nothing: a look at the count spares it the lock. A post that
        // completed before this call is seen here; one racing with it waits for the next drain,
        // as it would had it come just after the lock.
        if (pending_.load(std::memory_order_acquire) == 0) return 0;
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(tasks_);
            pending_.store(0, std::memory_order_relaxed);
        }
        for (auto& task : batch) task();
        return batch.size();
    }

    bool empty() const {
        std::lock_guard lock(mutex_);
        return tasks_.empty();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
    std::atomic<std::size_t> pending_{0};  // tasks_.size(), written under the lock
};

}  // namespace th
