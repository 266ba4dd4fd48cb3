// The bundle of outside facilities handed to the runtime at start-up, found by interface type.
#pragma once

#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>

namespace th {

// A facility whose worker thread finishes its last writes (and their syncs) before it is
// destroyed. At quit every such worker is told to finish before any facility is destroyed, so
// the workers' final writes overlap instead of waiting one behind another.
class FinishesInBackground {
public:
    // Tells the worker to finish; it takes nothing new after this. Called more than once, the
    // later calls do nothing. The destructor still waits for the worker.
    virtual void beginFinishing() = 0;

protected:
    ~FinishesInBackground() = default;
};

class Services {
public:
    template <class T>
    void provide(std::shared_ptr<T> service) {
        Entry& entry = entries_[std::type_index(typeid(T))];
        entry.finisher = nullptr;
        if constexpr (std::is_polymorphic_v<T>) entry.finisher = dynamic_cast<FinishesInBackground*>(service.get());
        entry.object = std::shared_ptr<void>(service, service.get());
    }
    // nullptr when the facility was not provided.
    template <class T>
    T* find() const {
        auto it = entries_.find(std::type_index(typeid(T)));
        return it == entries_.end() ? nullptr : static_cast<T*>(it->second.object.get());
    }

    // Releases every facility (the runtime's quit), so background workers stop while the
    // main-thread queue they post to still exists. Workers are all told to finish first.
    void clear() {
        for (auto& [type, entry] : entries_)
            if (entry.finisher) entry.finisher->beginFinishing();
        entries_.clear();
    }

private:
    struct Entry {
        std::shared_ptr<void> object;
        FinishesInBackground* finisher = nullptr;  // the object itself, when it has a worker
    };
    // Keyed by the exact interface type, so the cast back is always to the stored type.
    std::map<std::type_index, Entry> entries_;
};

}  // namespace th
