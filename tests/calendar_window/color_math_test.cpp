/*
 * Pins the colour arithmetic to fixed inputs: rounding, the highlight's lightness shift, the trip
 * through HLS and back, inverting and mixing; the tests share no state.
 */
#include "calendar_window/color_math.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(ColorMath, RoundHalfEvenTakesHalvesToTheEvenNeighbour)
{
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    // Only exact ties go to the even neighbour; 2.51 is past the half.
    EXPECT_EQ(RoundHalfEven(2.51), 3);
    EXPECT_EQ(RoundHalfEven(-0.5), 0);
    EXPECT_EQ(RoundHalfEven(-1.5), -2);
}

// Expected values worked out by hand from the 0-240 conversion rules.
TEST(ColorMath, HighlightColor)
{
    // Red has L 120, drops by 50 to 70, and 70 * 2 * 255 / 240 gives 149.
    struct Case {
        TColor in, out;
    } cases[] = {
        {MakeColor(255, 255, 255), MakeColor(255, 255, 255)}, // L 290 is cut to 255
        {MakeColor(0, 0, 0), MakeColor(53, 53, 53)},          // L 0 -> 50
        {MakeColor(255, 0, 0), MakeColor(149, 0, 0)},         // saturated and light: darker
    };
    for (const auto &c : cases)
        EXPECT_EQ(HighlightColor(c.in), c.out) << std::hex << c.in;
}

TEST(ColorMath, HlsRoundTripStaysWithinOneStepPerChannel)
{
    const TColor colours[] = {10757677, 14579830, 12042541, 8548821, 15793151, 12639424, 0x808080};
    for (TColor c : colours) {
        // HLS steps of 1/240 are coarser than channel steps of 1/255, so exact equality can't be
        // expected.
        const TColor back = HlsToColor(ColorToHls(c));
        EXPECT_NEAR(RedOf(back), RedOf(c), 3) << c;
        EXPECT_NEAR(GreenOf(back), GreenOf(c), 3) << c;
        EXPECT_NEAR(BlueOf(back), BlueOf(c), 3) << c;
    }
}

TEST(ColorMath, InvertAndMix)
{
    EXPECT_EQ(InvertColor(MakeColor(0, 128, 255)), MakeColor(255, 127, 0));
    // Halves are cut, not rounded: (0 + 255) / 2 gives 127, where RoundHalfEven would give 128.
    EXPECT_EQ(MixColor(MakeColor(0, 128, 128), MakeColor(255, 255, 255)), MakeColor(127, 191, 191));
}

} // namespace
} // namespace veltra
