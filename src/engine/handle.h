// Weak handles between scene objects and behaviours: they read empty once the target is destroyed.
#pragma once

#include <memory>
#include <type_traits>

namespace th {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& target) : ptr_(target), raw_(target.get()) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : ptr_(other.weak()), raw_(other.get()) {}

    // The target, or nullptr once it is destroyed. Valid for the rest of the current call only.
    // Handles are read on the main thread, which alone destroys scene objects, so a look at the
    // count is enough: locking (two atomic read-modify-writes per call) would keep nothing alive
    // past this call either.
    T* get() const { return ptr_.expired() ? nullptr : raw_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return !ptr_.expired(); }
    bool empty() const { return ptr_.expired(); }
    void reset() {
        ptr_.reset();
        raw_ = nullptr;
    }
    const std::weak_ptr<T>& weak() const { return ptr_; }

    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    std::weak_ptr<T> ptr_;
    T* raw_ = nullptr;  // what ptr_ points to; read only while ptr_ has not expired
};

class SceneObject;
using ObjectRef = Ref<SceneObject>;

}  // namespace th
