#include "schedules/schedule_blink.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltra {
namespace {

struct BlinkTest : ::testing::Test {
    TScheduleBlink Blink;
    std::vector<TDateTime> Repainted;
    const TDateTime Day = EncodeDate(2026, 12, 16);
    const TDateTime End = Day + 10.0 / 24; // 10:00

    void SetUp() override
    {
        Blink.RepaintDay = [this](TDateTime d) { Repainted.push_back(d); };
    }
};

TEST_F(BlinkTest, FlipsEachStepUntilTheEndTimeThenShowsTheDayPlain)
{
    Blink.Start(Day, End);
    bool inverted = false;
    EXPECT_TRUE(Blink.IsBlinkDay(Day, inverted));
    EXPECT_TRUE(inverted);
    EXPECT_FALSE(Blink.IsBlinkDay(Day + 1, inverted));

    const TDateTime before = End - 2.0 / 86400;
    Blink.Step(before);
    EXPECT_TRUE(Blink.IsDoing());
    EXPECT_FALSE(Blink.IsInverted());
    Blink.Step(before + 1.0 / 86400);
    EXPECT_TRUE(Blink.IsInverted());
    // At the end time itself it still blinks; after it, the day is plain.
    Blink.Step(End);
    EXPECT_TRUE(Blink.IsDoing());
    Blink.Step(End + 1.0 / 86400);
    EXPECT_FALSE(Blink.IsDoing());
    EXPECT_FALSE(Blink.IsInverted());
    EXPECT_FALSE(Blink.IsBlinkDay(Day, inverted));
    EXPECT_FALSE(inverted);
    // Every change redrew the blinking day: the start, four flips, the end.
    EXPECT_EQ(Repainted, std::vector<TDateTime>(6, Day));

    Repainted.clear();
    Blink.Step(End + 2.0 / 86400);
    EXPECT_TRUE(Repainted.empty()); // an ended blink draws nothing
}

TEST_F(BlinkTest, StopEndsARunningBlinkOnceAndRedrawsItsDay)
{
    EXPECT_FALSE(Blink.Stop());
    EXPECT_TRUE(Repainted.empty());

    Blink.Start(Day, End);
    Repainted.clear();
    EXPECT_TRUE(Blink.Stop());
    EXPECT_FALSE(Blink.IsDoing());
    EXPECT_FALSE(Blink.IsInverted());
    EXPECT_EQ(Repainted, std::vector<TDateTime>{Day});
    EXPECT_FALSE(Blink.Stop());
    EXPECT_EQ(Repainted.size(), 1u);

    // A new blink after a stop starts in the blink colours again.
    Blink.Start(Day + 1, End + 1);
    bool inverted = false;
    EXPECT_TRUE(Blink.IsBlinkDay(Day + 1, inverted));
    EXPECT_TRUE(inverted);
}

} // namespace
} // namespace veltra
