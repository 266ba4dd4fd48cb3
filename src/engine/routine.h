// Routines: C++20 coroutines that wait across frames on scaled time, the next frame, the end of
// the frame or an asynchronous operation. The runtime's scheduler owns and resumes them.
#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/game_clock.h"

namespace th {

// A piece of background work that a routine can wait for; completed on the main thread.
class AsyncOperation {
public:
    bool isDone() const { return done_; }
    void complete() { done_ = true; }
    bool succeeded() const { return succeeded_; }
    void complete(bool succeeded) {
        succeeded_ = succeeded;
        done_ = true;
    }

private:
    bool done_ = false;
    bool succeeded_ = true;
};

enum class WaitKind { None, NextFrame, Seconds, EndOfFrame, Async };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        Nanos waitFor = 0;
        std::shared_ptr<AsyncOperation> operation;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return bool(handle_); }

private:
    Handle handle_;
};

// co_await nextFrame(): resume in the next frame's routine step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::NextFrame; }
    void await_resume() const noexcept {}
};

// co_await WaitSeconds{3}: resume once that much scaled time has passed.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::Seconds;
        h.promise().waitFor = floatSecondsToNanos(seconds);
    }
    void await_resume() const noexcept {}
};

// co_await EndOfFrame{}: resume after this frame's drawing.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::EndOfFrame; }
    void await_resume() const noexcept {}
};

// co_await WaitFor{op}: resume in the routine step of the first frame that finds it done.
// An awaiter that owns something needs a constructor: g++ 12 destroys an aggregate temporary
// in a co_await expression twice, which here would release the operation twice.
struct WaitFor {
    WaitFor(std::shared_ptr<AsyncOperation> op) : operation(std::move(op)) {}
    std::shared_ptr<AsyncOperation> operation;
    bool await_ready() const noexcept { return !operation || operation->isDone(); }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::Async;
        h.promise().operation = operation;
    }
    void await_resume() const noexcept {}
};

inline NextFrame nextFrame() { return {}; }

}  // namespace th
