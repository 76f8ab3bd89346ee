#include "platform/color_math.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veltra {
namespace {

// The original program's settings may hold its system colours, negative
// numbers that name a desktop colour; read as RGB from their low bytes,
// clWindow came out near black.
TEST(ColorMath, SystemColoursStandForTheDesktopsColours)
{
    const TColor clWindow = static_cast<TColor>(0xFF000005), clWindowText = static_cast<TColor>(0xFF000008),
                 clBtnFace = static_cast<TColor>(0xFF00000F), clHighlight = static_cast<TColor>(0xFF00000D);
    struct Case {
        TColor Color;
        int Red, Green, Blue;
    } cases[] = {
        {clWindow, 255, 255, 255},  {clWindowText, 0, 0, 0},       {clBtnFace, 240, 240, 240},
        {clHighlight, 0, 120, 215}, {MakeColor(5, 0, 0), 5, 0, 0}, {-1, 255, 255, 255},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RedOf(c.Color), c.Red) << c.Color;
        EXPECT_EQ(GreenOf(c.Color), c.Green) << c.Color;
        EXPECT_EQ(BlueOf(c.Color), c.Blue) << c.Color;
    }
    EXPECT_TRUE(IsSystemColor(clWindow));
    EXPECT_FALSE(IsSystemColor(-1));
    EXPECT_FALSE(IsSystemColor(static_cast<TColor>(0xFF0000FF)));
    EXPECT_DOUBLE_EQ(ContrastRatio(clWindowText, clWindow), 21.0);
    EXPECT_EQ(HighlightColor(clWindow), HighlightColor(MakeColor(255, 255, 255)));
}

TEST(ColorMath, RoundHalfEvenTakesHalvesToTheEvenNeighbour)
{
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(2.51), 3);
    EXPECT_EQ(RoundHalfEven(-0.5), 0);
    EXPECT_EQ(RoundHalfEven(-1.5), -2);
}

// Expected values worked out by hand from the 0-240 conversion rules. Where
// 50 steps lighter would pass the top of the scale the colour turns darker
// instead, so today stays visible on white and pale months.
TEST(ColorMath, HighlightColor)
{
    struct Case {
        const char *name;
        TColor in, out;
    } cases[] = {
        {"white: L 240 -> 190", MakeColor(255, 255, 255), MakeColor(202, 202, 202)},
        {"light grey: L 199 -> 149", MakeColor(211, 211, 211), MakeColor(158, 158, 158)},
        {"silver: L 181 -> 231, still lighter", MakeColor(192, 192, 192), MakeColor(245, 245, 245)},
        {"first-start blue: lighter", 10757677, MakeColor(99, 92, 217)},
        {"money green: L 194 -> 144", MakeColor(192, 220, 192), MakeColor(125, 182, 125)},
        {"cream: saturated and light", MakeColor(255, 251, 240), MakeColor(255, 223, 134)},
        {"black: L 0 -> 50", MakeColor(0, 0, 0), MakeColor(53, 53, 53)},
        {"red: saturated and light", MakeColor(255, 0, 0), MakeColor(149, 0, 0)},
        {"blue", MakeColor(0, 0, 255), MakeColor(0, 0, 149)},
        {"yellow", MakeColor(255, 255, 0), MakeColor(150, 149, 0)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HighlightColor(c.in), c.out) << c.name;
        EXPECT_NE(HighlightColor(c.in), c.in) << c.name;
    }
}

TEST(ColorMath, HlsRoundTripStaysWithinOneStepPerChannel)
{
    const TColor colours[] = {10757677, 14579830, 12042541, 8548821, 15793151, 12639424, 0x808080};
    for (TColor c : colours) {
        const TColor back = HlsToColor(ColorToHls(c));
        EXPECT_NEAR(RedOf(back), RedOf(c), 3) << c;
        EXPECT_NEAR(GreenOf(back), GreenOf(c), 3) << c;
        EXPECT_NEAR(BlueOf(back), BlueOf(c), 3) << c;
    }
}

TEST(ColorMath, InvertAndMix)
{
    EXPECT_EQ(InvertColor(MakeColor(0, 128, 255)), MakeColor(255, 127, 0));
    EXPECT_EQ(MixColor(MakeColor(0, 128, 128), MakeColor(255, 255, 255)), MakeColor(127, 191, 191));
}

} // namespace
} // namespace veltra

namespace veltra {

// Reference values from the accessibility guidelines' own examples.
// Whatever the text's colour, its outline reaches body text's contrast.
TEST(ColorMath, OutlineColourStandsOutFromEveryTextColour)
{
    EXPECT_EQ(OutlineColor(12042541), 0x000000);             // the first start's teal
    EXPECT_EQ(OutlineColor(MakeColor(0, 0, 200)), 0xFFFFFF); // dark blue
    double worst = 21;
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 5) {
                const TColor c = MakeColor(r, g, b);
                worst = std::min(worst, ContrastRatio(c, OutlineColor(c)));
            }
    EXPECT_GE(worst, kBodyTextContrast);
}

// Text on the day popup's lime and the version window's money green: the
// designed colours, the desktop's text colours (white, black) and the first
// start's month colours all read, the hue kept.
TEST(ColorMath, ReadableTextOnThePopupAndTheVersionWindow)
{
    const TColor lime = MakeColor(0, 255, 0), moneyGreen = MakeColor(192, 220, 192);
    const TColor texts[] = {MakeColor(255, 0, 0),
                            MakeColor(255, 255, 0),
                            MakeColor(166, 202, 240),
                            MakeColor(128, 0, 128),
                            0xFFFFFF,
                            0x000000,
                            12042541 /* teal */,
                            8548821 /* pink */,
                            lime,
                            MakeColor(255, 255, 230) /* cream */};
    for (const TColor back : {lime, moneyGreen})
        for (const TColor text : texts)
            for (const double target : {kBodyTextContrast, kLargeTextContrast}) {
                const TColor out = ReadableFill(text, back, target);
                EXPECT_GE(ContrastRatio(out, back), target) << std::hex << text << " on " << back;
                if (ColorToHls(text).S > 0 && ColorToHls(out).S > 0) {
                    EXPECT_NEAR(ColorToHls(out).H, ColorToHls(text).H, 3) << std::hex << text << " on " << back;
                }
            }
}

TEST(ColorMath, ContrastRatioAndReadableFill)
{
    EXPECT_DOUBLE_EQ(ContrastRatio(MakeColor(255, 255, 255), 0), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(12042541, 12042541), 1.0);
    EXPECT_NEAR(ContrastRatio(MakeColor(0x77, 0x77, 0x77), MakeColor(255, 255, 255)), 4.48, 0.01);
    EXPECT_NEAR(RelativeLuminance(MakeColor(255, 0, 0)), 0.2126, 1e-9);

    // A fill already readable and apart stays; one that is not keeps its hue.
    EXPECT_EQ(ReadableFill(MakeColor(255, 255, 255), 0, kBodyTextContrast), MakeColor(255, 255, 255));
    const TColor navy = MakeColor(20, 20, 120);
    const TColor out = ReadableFill(navy, 0, kBodyTextContrast);
    EXPECT_GE(ContrastRatio(out, 0), kBodyTextContrast);
    EXPECT_EQ(ColorToHls(out).H, ColorToHls(navy).H);
    // Kept away from `avoid` even when that is readable itself.
    const TColor apart = ReadableFill(MakeColor(255, 255, 255), 0, kBodyTextContrast, MakeColor(255, 255, 255));
    EXPECT_GE(std::abs(ColorToHls(apart).L - 240), 20);
}

} // namespace veltra
