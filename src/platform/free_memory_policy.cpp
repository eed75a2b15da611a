#include "platform/free_memory_policy.h"

#include <cstdlib> // defines __GLIBC__ when the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void free_memory_without_deferred_merging() {
#if defined(__GLIBC__)
    // No block is small enough for glibc's fast bins: frees coalesce as they happen.
    mallopt(M_MXFAST, 0);
#endif
}

} // namespace platform
