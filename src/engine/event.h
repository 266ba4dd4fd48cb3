// Callback lists for widgets (click, value changed). Invoking walks a copy, so a callback may
// add or clear callbacks safely.
#pragma once

#include <functional>
#include <vector>

namespace th {

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    void add(Callback callback) { callbacks_.push_back(std::move(callback)); }
    void clear() { callbacks_.clear(); }
    std::size_t size() const { return callbacks_.size(); }
    void invoke(Args... args) const {
        const auto copy = callbacks_;
        for (const auto& callback : copy) callback(args...);
    }

private:
    std::vector<Callback> callbacks_;
};

}  // namespace th
