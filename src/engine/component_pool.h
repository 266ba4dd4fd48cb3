// Memory for components. Components of one size come from shared slabs, one after another, so a
// dispatch list walks memory in order instead of jumping between scene objects, which is what
// makes the every-frame calls of many behaviours cheap. Sanitizer builds use the plain heap,
// so that a use after free stays visible.
#pragma once

#include <cstddef>
#include <new>

namespace th {

namespace component_pool {
void* allocate(std::size_t bytes, std::size_t alignment);
void deallocate(void* memory, std::size_t bytes, std::size_t alignment) noexcept;
}  // namespace component_pool

// An allocator for allocate_shared: the component and its reference counts share one block.
template <class T>
struct PoolAllocator {
    using value_type = T;

    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        return static_cast<T*>(component_pool::allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* memory, std::size_t n) noexcept {
        component_pool::deallocate(memory, n * sizeof(T), alignof(T));
    }

    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace th
