// The routine scheduler: starting, resuming by wait kind, stopping and sweeping finished routines.
#include "engine/routine_scheduler.h"

#include <algorithm>
#include <exception>

#include "engine/behaviour.h"
#include "engine/log.h"

namespace th {

void Routine::promise_type::unhandled_exception() {
    try {
        // Rethrowing is how the current exception's type is found out. Both handlers swallow it,
        // so the coroutine goes on to its final suspend and resume() sees it as done, like one
        // that returned.
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::error("routine stopped by an exception");
    }
}

RoutineScheduler::~RoutineScheduler() { clear(); }

void RoutineScheduler::start(Behaviour& owner, Routine routine, Nanos now, std::int64_t frame) {
    if (!routine.valid()) return;
    auto slot = std::make_unique<Slot>();
    slot->owner = &owner;
    slot->alive = owner.weak_from_this();
    slot->handle = routine.release();
    // The slot lives on the heap, so this reference holds even if the routine's first part starts
    // others and slots_ reallocates.
    Slot& s = *slot;
    slots_.push_back(std::move(slot));
    // Counted before the first part runs, because a routine that never waits finishes inside
    // resume(), which takes the count down again.
    ++owner.routineCount_;
    resume(s, now, frame);
    if (walking_ == 0) sweep();
}

void RoutineScheduler::resume(Slot& slot, Nanos now, std::int64_t frame) {
    slot.resuming = true;
    // Cleared so that an old wait can't linger; the awaiter reached next writes its own.
    slot.handle.promise().wait = WaitKind::None;
    slot.handle.resume();
    slot.resuming = false;
    if (slot.handle.done()) {
        // If stopAll() ran during the resume, it has already zeroed the owner's count, and
        // lowering it here would make it -1.
        if (!slot.stopped) {
            slot.stopped = true;
            stoppedSinceSweep_ = true;
            if (auto owner = slot.alive.lock()) --static_cast<Behaviour&>(*owner).routineCount_;
        }
        return;
    }
    auto& promise = slot.handle.promise();
    slot.frame = frame;
    // Counted from this step's time: resumed at 5.2 s, a 3 s wait is due at 8.2 s.
    if (promise.wait == WaitKind::Seconds) slot.due = now + promise.waitFor;
}

void RoutineScheduler::stopAll(Behaviour& owner) {
    if (owner.routineCount_ == 0) return;
    owner.routineCount_ = 0;
    // Only flagged here, since the caller may be one of these routines, still running.
    for (auto& slot : slots_)
        if (slot->owner == &owner) slot->stopped = true;
    stoppedSinceSweep_ = true;
    if (walking_ == 0) sweep();
}

void RoutineScheduler::resumeDue(Nanos now, std::int64_t frame) {
    ++walking_;
    // Routines started during the walk land past this count and are not visited by it.
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Slot& slot = *slots_[i];
        if (slot.stopped || slot.resuming) continue;
        if (slot.alive.expired()) {
            slot.stopped = true;
            stoppedSinceSweep_ = true;
            continue;
        }
        auto& promise = slot.handle.promise();
        bool ready = false;
        switch (promise.wait) {
            // A wait begun in frame 7 before this step fails 7 > 7 and resumes in frame 8.
            case WaitKind::NextFrame: ready = frame > slot.frame; break;
            case WaitKind::Seconds: ready = now >= slot.due; break;
            case WaitKind::Async: ready = !promise.operation || promise.operation->isDone(); break;
            case WaitKind::None: ready = true; break;
            case WaitKind::EndOfFrame: break;
        }
        if (ready) resume(slot, now, frame);
    }
    --walking_;
    sweep();
}

void RoutineScheduler::resumeEndOfFrame(Nanos now, std::int64_t frame) {
    ++walking_;
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Slot& slot = *slots_[i];
        if (slot.stopped || slot.resuming || slot.alive.expired()) continue;
        if (slot.handle.promise().wait == WaitKind::EndOfFrame) resume(slot, now, frame);
    }
    --walking_;
    sweep();
}

void RoutineScheduler::sweep() {
    if (!stoppedSinceSweep_) return;
    // A slot stopped while it was resuming stays until a later sweep.
    bool stayed = false;
    std::erase_if(slots_, [&](const std::unique_ptr<Slot>& slot) {
        if (!slot->stopped) return false;
        if (slot->resuming) {
            stayed = true;
            return false;
        }
        // Destroys the routine's locals too; allowed only while the coroutine is suspended.
        slot->handle.destroy();
        return true;
    });
    stoppedSinceSweep_ = stayed;
}

std::size_t RoutineScheduler::running() const {
    // Stopped slots still awaiting a sweep don't count.
    return std::size_t(std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return !s->stopped; }));
}

void RoutineScheduler::clear() {
    for (auto& slot : slots_)
        if (!slot->resuming) slot->handle.destroy();
    slots_.clear();
}

}  // namespace th
