// The bundle of outside facilities handed to the runtime at start-up, found by interface type.
#pragma once

#include <map>
#include <memory>
#include <typeindex>

namespace th {

class Services {
public:
    template <class T>
    void provide(std::shared_ptr<T> service) {
        entries_[std::type_index(typeid(T))] = std::shared_ptr<void>(service, service.get());
    }
    // nullptr when the facility was not provided.
    template <class T>
    T* find() const {
        auto it = entries_.find(std::type_index(typeid(T)));
        return it == entries_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Releases every facility (the runtime's quit), so background workers stop while the
    // main-thread queue they post to still exists.
    void clear() { entries_.clear(); }

private:
    // Keyed by the exact interface type, so the cast back is always to the stored type.
    std::map<std::type_index, std::shared_ptr<void>> entries_;
};

}  // namespace th
