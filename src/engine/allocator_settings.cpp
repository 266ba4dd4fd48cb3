// Heap settings (see allocator_settings.h).
#include "engine/allocator_settings.h"

// Any C library header says which library it is: before one, __GLIBC__ is not defined and the
// settings below would not be made at all.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace th {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Each growth of the heap reserves a megabyte more than asked (address space only: a page costs
    // nothing until it is written).
    mallopt(M_TOP_PAD, 1 << 20);
    // Free memory at the top of the heap goes back to the system only past 8 MB, and blocks under
    // 8 MB come from the heap (setting either stops glibc's own adjustment of both thresholds).
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
#endif
}

}  // namespace th
