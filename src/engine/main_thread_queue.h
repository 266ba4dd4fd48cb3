// Work posted from background threads, run on the main thread at the start of the next frame.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace th {

class MainThreadQueue {
public:
    void post(std::function<void()> task) {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }

    // Runs what was posted before the call; tasks posted while draining wait for the next drain.
    std::size_t drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(tasks_);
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
};

}  // namespace th
