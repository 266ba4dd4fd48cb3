// Size-class slabs for component memory, with free lists; the plain heap in sanitizer builds.
#include "engine/component_pool.h"

#include <memory>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TH_POOL_PLAIN_HEAP 1
#endif

namespace th::component_pool {

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 32;  // blocks of 16 to 512 bytes
constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    std::byte* cursor = nullptr;
    std::byte* end = nullptr;
};

// Blocks may be released from any thread (the last weak handle can go anywhere), hence the lock;
// allocation happens when objects are built, never in the per-frame paths.
struct Pool {
    std::mutex mutex;
    SizeClass classes[kClasses];
    std::vector<std::unique_ptr<std::byte[]>> slabs;
};

// Never destroyed: handles released during static destruction still find it.
Pool& pool() {
    static Pool* instance = new Pool;
    return *instance;
}

bool pooled(std::size_t bytes, std::size_t alignment) {
#ifdef TH_POOL_PLAIN_HEAP
    (void)bytes;
    (void)alignment;
    return false;
#else
    return bytes > 0 && bytes <= kGrain * kClasses && alignment <= kGrain;
#endif
}

}  // namespace

void* allocate(std::size_t bytes, std::size_t alignment) {
    if (!pooled(bytes, alignment)) return ::operator new(bytes, std::align_val_t(alignment));
    const std::size_t index = (bytes + kGrain - 1) / kGrain - 1;
    const std::size_t blockBytes = (index + 1) * kGrain;
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    SizeClass& c = p.classes[index];
    if (FreeBlock* block = c.free) {
        c.free = block->next;
        return block;
    }
    if (c.cursor == nullptr || c.cursor + blockBytes > c.end) {
        // Not zeroed: a slab's pages are touched only as its blocks are handed out (a constructor
        // writes each block), so the many size classes that a scene uses a few blocks of cost a
        // page or two each instead of a whole slab of page faults.
        p.slabs.push_back(std::make_unique_for_overwrite<std::byte[]>(kSlabBytes));
        c.cursor = p.slabs.back().get();
        c.end = c.cursor + kSlabBytes;
    }
    void* block = c.cursor;
    c.cursor += blockBytes;
    return block;
}

void deallocate(void* memory, std::size_t bytes, std::size_t alignment) noexcept {
    if (!memory) return;
    if (!pooled(bytes, alignment)) {
        ::operator delete(memory, std::align_val_t(alignment));
        return;
    }
    const std::size_t index = (bytes + kGrain - 1) / kGrain - 1;
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    SizeClass& c = p.classes[index];
    c.free = new (memory) FreeBlock{c.free};
}

}  // namespace th::component_pool
