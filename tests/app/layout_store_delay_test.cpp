#include "app/layout_store_delay.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace veltra {
namespace {

constexpr std::uint32_t kDelay = TLayoutStoreDelay::kDelayMs;

TEST(LayoutStoreDelay, DueOnceAfterTheLastChangeAndNeverWithoutOne)
{
    struct TCase {
        const char *what;
        std::uint32_t start;
    };
    // Across the wrap of the 32-bit tick count as anywhere else.
    for (const TCase c : {TCase{"plain", 5000}, TCase{"wrapping", 0xFFFFFFFFu - kDelay / 2}}) {
        SCOPED_TRACE(c.what);
        TLayoutStoreDelay delay;
        EXPECT_FALSE(delay.Due(c.start));
        EXPECT_FALSE(delay.Due(c.start + 10 * kDelay));
        delay.Changed(c.start);
        EXPECT_FALSE(delay.Due(c.start + kDelay - 1));
        // Still changing: the wait starts again.
        delay.Changed(c.start + kDelay - 1);
        EXPECT_FALSE(delay.Due(c.start + kDelay));
        EXPECT_TRUE(delay.Due(c.start + 2 * kDelay - 1));
        EXPECT_FALSE(delay.Due(c.start + 2 * kDelay));
        EXPECT_FALSE(delay.Due(c.start + 20 * kDelay));
    }
}

} // namespace
} // namespace veltra
