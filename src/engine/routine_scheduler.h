// Owns the running routines and resumes each when its wait is over.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine.h"

namespace th {

class Behaviour;
class Component;

class RoutineScheduler {
public:
    ~RoutineScheduler();
    // Takes the routine and runs its first part at once.
    void start(Behaviour& owner, Routine routine, Nanos now, std::int64_t frame);
    void stopAll(Behaviour& owner);
    // Step 5 of the frame: next-frame waits from earlier frames, timed waits that are over,
    // finished asynchronous operations.
    void resumeDue(Nanos now, std::int64_t frame);
    // Step 8: end-of-frame waits.
    void resumeEndOfFrame(Nanos now, std::int64_t frame);
    std::size_t running() const;
    void clear();

private:
    struct Slot {
        const Behaviour* owner;
        std::weak_ptr<Component> alive;
        Routine::Handle handle;
        Nanos due = 0;
        std::int64_t frame = 0;
        bool resuming = false;
        bool stopped = false;
    };
    void resume(Slot& slot, Nanos now, std::int64_t frame);
    void sweep();

    std::vector<std::unique_ptr<Slot>> slots_;
    int walking_ = 0;
    // Some slot was stopped since the last sweep: sweeping is a walk of every slot, twice a frame.
    bool stoppedSinceSweep_ = false;
};

}  // namespace th
