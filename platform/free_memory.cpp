#include "platform/free_memory.h"

#include <malloc.h>

namespace veltra {

void KeepLargeBlocksOutOfTheHeap()
{
    // Set explicitly, the threshold stays put: by default the allocator
    // raises it each time such a block is freed, and the next window buffer
    // then lands in the heap, whose free pages are not given back.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

void ReleaseFreeMemory()
{
    malloc_trim(0);
}

} // namespace veltra
