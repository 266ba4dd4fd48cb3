// Delayed calls: a behaviour's operation by name after a delay in scaled time. Requests are
// never merged; the calls of a destroyed behaviour are dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/game_clock.h"
#include "engine/reflection.h"

namespace th {

class Behaviour;
class Component;

class DelayedCalls {
   public:
    void schedule(Behaviour& target, const OperationInfo& operation, Arg arg, Nanos due);
    // Drops the pending calls of one behaviour.
    void cancel(Behaviour& target);
    // Runs every call due at or before now that was scheduled before this call began, in due order
    // (then request order).
    void fireDue(Nanos now);
    std::size_t pending() const { return heap_.size(); }
    void clear();

   private:
    // The heap holds small keys only, so sifting moves 24 bytes per level; what a call needs
    // to run stays put in a slot until it fires.
    struct Key {
        Nanos due;
        std::uint64_t sequence;
        std::uint32_t slot;
    };
    struct Call {
        std::weak_ptr<Component> target;
        const OperationInfo* operation = nullptr;
        Arg arg;
    };
    // A type, not a function, so the heap algorithms inline the comparison.
    struct Later {
        bool operator()(const Key& a, const Key& b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };
    static constexpr Later later{};
    void release(std::uint32_t slot);

    std::vector<Key> heap_;
    std::vector<Call> calls_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Key> deferred_;  // reused by fireDue
    std::uint64_t nextSequence_ = 0;
};

}  // namespace th
