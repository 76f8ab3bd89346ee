#include "app/layout_store_delay.h"

namespace veltra {

void TLayoutStoreDelay::Changed(std::uint32_t now)
{
    FPending = true;
    FChangedAt = now;
}

bool TLayoutStoreDelay::Due(std::uint32_t now)
{
    // Unsigned: the difference stays right across the tick count's wrap.
    if (!FPending || now - FChangedAt < kDelayMs)
        return false;
    FPending = false;
    return true;
}

} // namespace veltra
