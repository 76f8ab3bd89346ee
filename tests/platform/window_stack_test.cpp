// When the one-second restack may leave the window manager alone.
#include "platform/window_stack.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace veltra {
namespace {

TEST(StackedBeneath, OnlyOwnWindowsMayStandBetween)
{
    const std::set<TNativeWindow> own = {1, 2, 3, 4};
    auto isOwn = [&](TNativeWindow w) { return own.count(w) > 0; };
    struct Case {
        std::vector<TNativeWindow> order; // bottom to top
        bool beneath;
    } cases[] = {
        {{9, 1, 2, 8}, true}, // back 1 directly under month 2
        {{1, 3, 4, 2}, true}, // other months and backs between
        {{1, 7, 2}, false},   // a foreign window came between
        {{2, 1}, false},      // the back window rose above its month
        {{1, 3}, false},      // the month is not listed
        {{3, 2}, false},      // the back window is not listed
        {{}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StackedBeneath(c.order, 1, 2, isOwn), c.beneath) << ::testing::PrintToString(c.order);
}

} // namespace
} // namespace veltra
