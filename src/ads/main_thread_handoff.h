// Hands network-client events from the client's thread to the main thread. The handlers the
// adapters give to a client post through one of these; once the adapters are destroyed it is
// closed, so an event raised late (during shutdown) is dropped instead of reaching a queue that
// may be gone.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "engine/main_thread_queue.h"

namespace th {

class MainThreadHandoff {
public:
    explicit MainThreadHandoff(MainThreadQueue& queue) : queue_(&queue) {}

    // Any thread. The task runs on the main thread at the next drain, unless closed first.
    void post(std::function<void()> task) {
        std::lock_guard lock(mutex_);
        if (queue_) queue_->post(std::move(task));
    }
    // Main thread, before the queue goes away.
    void close() {
        std::lock_guard lock(mutex_);
        queue_ = nullptr;
    }

private:
    std::mutex mutex_;
    MainThreadQueue* queue_;
};

}  // namespace th
