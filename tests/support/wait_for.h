// Polling a condition that another thread or process makes true, with a deadline.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace th::test {

// True as soon as done() is; false when timeoutMs pass first. Polls every 20 ms.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace th::test
