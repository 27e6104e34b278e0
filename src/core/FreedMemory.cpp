#include "FreedMemory.h"

#if __has_include(<malloc.h>)
#include <malloc.h> // defines __GLIBC__ (through features.h) on glibc
#endif

namespace FreedMemory {

void keepFewArenas() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void handBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace FreedMemory
