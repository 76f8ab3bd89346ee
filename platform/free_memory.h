// Handing memory the program no longer uses back to the system.
#pragma once

namespace veltra {

// Large blocks (window buffers, images) come from and go straight back to the
// system instead of staying in the heap once freed. Call before anything
// large is allocated.
void KeepLargeBlocksOutOfTheHeap();

// Returns the free pages inside the heap to the system.
void ReleaseFreeMemory();

} // namespace veltra
