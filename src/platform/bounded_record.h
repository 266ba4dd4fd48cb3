// A record of what a headless run was asked to do (ad calls, analytics events, toasts), kept for
// the console and tests to read. A long session must not grow without bound: the record keeps the
// newest kLimit entries and counts the older ones it let go since the last clear.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace th {

template <class T>
class BoundedRecord {
public:
    // Far more than a script checks between two clears (a level adds a handful of each).
    static constexpr std::size_t kLimit = 1000;

    void add(T entry) {
        if (entries_.size() >= kLimit) {
            entries_.erase(entries_.begin());
            ++dropped_;
        }
        entries_.push_back(std::move(entry));
    }
    // Oldest first.
    const std::vector<T>& entries() const { return entries_; }
    // Entries let go to keep the bound, since the last clear.
    std::size_t dropped() const { return dropped_; }
    void clear() {
        entries_.clear();
        dropped_ = 0;
    }

private:
    std::vector<T> entries_;
    std::size_t dropped_ = 0;
};

}  // namespace th
