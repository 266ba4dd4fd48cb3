// Short toasts over the game: the platform's facility that confirms rewards to the player.
// Three implementations: the desktop window's overlay (queued, shown one after another), the
// headless record that the console reads, and the test fake.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/bounded_record.h"

namespace th {

// Found through runtime().services().find<ToastService>(); absent means the game has no toast
// facility here, and a toast request does nothing.
class ToastService {
public:
    virtual ~ToastService() = default;
    // Queues a short toast with this text; returns at once. Main thread.
    virtual void show(const std::string& text) = 0;
};

// Headless: every text asked for since the last clear, in order (the console's `toasts`).
class RecordedToasts : public ToastService {
public:
    void show(const std::string& text) override { shown_.add(text); }
    // The newest BoundedRecord::kLimit texts, oldest first.
    const std::vector<std::string>& shown() const { return shown_.entries(); }
    std::size_t dropped() const { return shown_.dropped(); }
    void clear() { shown_.clear(); }

private:
    BoundedRecord<std::string> shown_;
};

// The desktop window's overlay: toasts are queued and each stays on screen for kShortSeconds
// of real time, in the order asked, each with its own text. The renderer asks what is on
// screen at its own clock; the record of every text is kept as in the headless build.
class ToastOverlay : public RecordedToasts {
public:
    static constexpr double kShortSeconds = 2.0;

    void show(const std::string& text) override;
    // The toast to draw at time nowSeconds (any steady clock the renderer uses), or nothing.
    // A toast's time starts when it reaches the front of the queue.
    std::optional<std::string> onScreen(double nowSeconds);
    std::size_t waiting() const { return queue_.size(); }

private:
    std::deque<std::string> queue_;
    std::optional<double> frontSince_;
};

// Test fake: the texts in order, nothing else.
class FakeToasts : public ToastService {
public:
    void show(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

}  // namespace th
