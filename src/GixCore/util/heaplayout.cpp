/*
 * Sets two process-wide malloc thresholds, which also stops glibc from adjusting them itself as
 * blocks are freed.
 */
#include "GixCore/util/heaplayout.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace Gix {

void keepLargeBlocksOnTheHeap() {
#ifdef __GLIBC__
    constexpr int kMappedBlockBytes = 32 * 1024 * 1024;
    constexpr int kTrimmedHeapBytes = 64 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kTrimmedHeapBytes);
#endif
}

} // namespace Gix
