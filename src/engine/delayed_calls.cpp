// The delayed-call heap: scheduling, cancelling and firing in due order.
#include "engine/delayed_calls.h"

#include <algorithm>

#include "engine/behaviour.h"

namespace th {

void DelayedCalls::schedule(Behaviour& target, const OperationInfo& operation, Arg arg, Nanos due) {
    std::uint32_t slot;
    if (freeSlots_.empty()) {
        slot = std::uint32_t(calls_.size());
        calls_.emplace_back();
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    Call& call = calls_[slot];
    call.target = target.weak_from_this();
    call.operation = &operation;
    call.arg = std::move(arg);
    heap_.push_back({due, nextSequence_++, slot});
    std::push_heap(heap_.begin(), heap_.end(), later);
    ++target.pendingCalls_;
}

void DelayedCalls::release(std::uint32_t slot) {
    Call& call = calls_[slot];
    call.target.reset();
    call.arg = std::monostate{};
    freeSlots_.push_back(slot);
}

void DelayedCalls::cancel(Behaviour& target) {
    if (target.pendingCalls_ == 0) return;
    target.pendingCalls_ = 0;
    const Component* self = &target;
    std::erase_if(heap_, [&](const Key& key) {
        auto alive = calls_[key.slot].target.lock();
        if (alive && alive.get() != self) return false;
        release(key.slot);
        return true;
    });
    std::make_heap(heap_.begin(), heap_.end(), later);
}

void DelayedCalls::fireDue(Nanos now) {
    const std::uint64_t limit = nextSequence_;
    // Calls scheduled while firing wait for the next frame even when already due; a due call
    // scheduled earlier but ordered after one of those still runs, so look past them.
    deferred_.clear();
    while (!heap_.empty() && heap_.front().due <= now) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        const Key key = heap_.back();
        heap_.pop_back();
        if (key.sequence >= limit) {
            deferred_.push_back(key);
            continue;
        }
        // Taken out of its slot first: the operation may schedule calls, which reuse slots.
        Call& slot = calls_[key.slot];
        std::shared_ptr<Component> alive = slot.target.lock();
        const OperationInfo* operation = slot.operation;
        Arg arg = std::move(slot.arg);
        release(key.slot);
        if (!alive) continue;
        auto& behaviour = static_cast<Behaviour&>(*alive);
        --behaviour.pendingCalls_;
        operation->invoke(behaviour, arg);
    }
    for (const Key& key : deferred_) {
        heap_.push_back(key);
        std::push_heap(heap_.begin(), heap_.end(), later);
    }
}

void DelayedCalls::clear() {
    heap_.clear();
    calls_.clear();
    freeSlots_.clear();
}

}  // namespace th
