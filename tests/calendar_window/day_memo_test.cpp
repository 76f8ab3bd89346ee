#include "calendar_window/day_memo.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(DayMemo, AsksOncePerDayAndStaysBounded)
{
    int calls = 0;
    TDayMemo memo(
        [&calls](TDateTime d) {
            ++calls;
            return std::to_string(static_cast<long long>(d));
        },
        2);
    EXPECT_EQ(memo.Get(100.75), "100"); // the time of day does not matter
    EXPECT_EQ(memo.Get(100.0), "100");
    EXPECT_EQ(calls, 1);
    memo.Get(101);
    memo.Get(102); // over capacity: starts afresh
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(memo.Get(102), "102");
    EXPECT_EQ(memo.Get(100), "100");
    EXPECT_EQ(calls, 4);
}

} // namespace
} // namespace veltra
