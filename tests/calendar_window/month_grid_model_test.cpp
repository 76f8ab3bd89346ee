#include "calendar_window/month_grid_model.h"
#include "rules/notation.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(MonthGridModel, PlacesDaysForTheFirstWeekday)
{
    struct Case {
        int year, month, startOfWeek;
        int firstColumn, lastColumn, lastRow;
    } cases[] = {
        {2024, 6, 0, 6, 0, 6}, // 1st on a Saturday: column 6, the 30th in row 6
        {2026, 2, 0, 0, 6, 4}, // 28 days from a Sunday: rows 1-4 only
        {2026, 2, 1, 6, 5, 5}, // Monday first shifts everything one column left
        {2024, 2, 4, 0, 0, 5}, // leap February from a Thursday
    };
    for (const auto &c : cases) {
        TMonthGridModel g;
        g.SetStartOfWeek(c.startOfWeek);
        g.SetDate(EncodeDate(c.year, c.month, 10));
        int col = -1, row = -1;
        ASSERT_TRUE(g.CellOfDay(1, col, row));
        EXPECT_EQ(col, c.firstColumn) << c.year << "-" << c.month;
        EXPECT_EQ(row, 1);
        const int last = DaysInMonth(c.year, c.month);
        ASSERT_TRUE(g.CellOfDay(last, col, row));
        EXPECT_EQ(col, c.lastColumn) << c.year << "-" << c.month;
        EXPECT_EQ(row, c.lastRow) << c.year << "-" << c.month;
        EXPECT_EQ(g.DayAt(col, row), last);
        EXPECT_EQ(g.DayAt(c.firstColumn, 1), 1);
    }
}

TEST(MonthGridModel, EmptyCellsHeaderAndOutside)
{
    TMonthGridModel g;
    g.SetDate(EncodeDate(2026, 2, 28));
    EXPECT_EQ(g.DayAt(3, 0), 0);
    EXPECT_EQ(g.DayAt(0, 5), 0);
    EXPECT_EQ(g.DayAt(6, 6), 0);
    EXPECT_EQ(g.DayAt(7, 1), 0);
    EXPECT_EQ(g.DayAt(-1, 1), 0);
    EXPECT_FALSE(g.SetStartOfWeek(0));
    EXPECT_TRUE(g.SetStartOfWeek(1));
    EXPECT_EQ(g.WeekdayOfColumn(6), 0);
    EXPECT_EQ(WeekdayName(g.WeekdayOfColumn(0), WeekDayModeEnglish), "Mon");
    EXPECT_EQ(WeekdayName(g.WeekdayOfColumn(6), WeekDayModeJapanese), "日");
}

TEST(MonthGridModel, HolidayFlag)
{
    TWeekSettings week;             // Sunday and Saturday every week
    week.HolidayPartOf[3] = true;   // Wednesdays ...
    week.HolidayNumberOf[1] = true; // ... of the second week only
    struct Case {
        int weekday, day;
        bool national, personal, expected;
    } cases[] = {
        {0, 0, false, false, true},  // header of an every-week holiday
        {3, 0, false, false, false}, // header can't be a partial holiday
        {3, 9, false, false, true},  // day 9 is in the second week
        {3, 16, false, false, false}, {2, 16, true, false, true},
        {2, 16, false, true, true},   {2, 0, true, true, false}, // no day: only the every-week rule counts
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsCellHoliday(week, c.weekday, c.day, c.national, c.personal), c.expected)
            << c.weekday << " " << c.day;
}

TEST(MonthGridModel, CellTextComposition)
{
    EXPECT_EQ(ComposeCellText(true, "元日", "初詣", "小寒"), "元日 初詣 小寒");
    EXPECT_EQ(ComposeCellText(false, "元日", "", ""), "");
    EXPECT_EQ(ComposeCellText(false, "", "", "立春"), "立春");
    EXPECT_EQ(ComposeCellText(true, "元日", "", ""), "元日");
    EXPECT_EQ(ComposeCellText(true, "振替休日", "", "春分"), "振替休日  春分"); // inner blanks stay
}

TEST(MonthGridModel, MarksFitTheirFrame)
{
    const TRect cell{10, 20, 40, 30};
    EXPECT_EQ(MarkRect(cell, 12, 14), (TRect{21, 20, 18, 14}));
    EXPECT_EQ(MarkRect(cell, 50, 40), (TRect{2, 20, 38, 28})); // cut to the cell
    const TRect f{0, 0, 10, 8};
    using P = std::vector<TPoint>;
    EXPECT_EQ(MarkPolylines(3, f), (std::vector<P>{{{0, 8}, {10, 8}, {5, 0}, {0, 8}}}));
    EXPECT_EQ(MarkPolylines(5, f), (std::vector<P>{{{5, 0}, {0, 4}, {5, 8}, {10, 4}, {5, 0}}}));
    EXPECT_EQ(MarkPolylines(4, f).size(), 2u);
    EXPECT_TRUE(MarkPolylines(1, f).empty());
    EXPECT_TRUE(MarkPolylines(9, f).empty());
}

TEST(MonthGridModel, DayFillPrecedence)
{
    const TColor grid = MakeColor(255, 255, 255);
    const TColor red = MakeColor(255, 0, 0), blue = MakeColor(0, 0, 255);
    EXPECT_EQ(DayFillColor(grid, {}), grid);
    EXPECT_EQ(DayFillColor(grid, {red, -1, false, false, false}), red);
    EXPECT_EQ(DayFillColor(grid, {red, blue, false, false, false}), blue);
    EXPECT_EQ(DayFillColor(grid, {red, -1, true, false, false}), red); // day colour beats today
    EXPECT_EQ(DayFillColor(grid, {-1, -1, true, false, false}), HighlightColor(grid));
    EXPECT_EQ(DayFillColor(grid, {red, -1, true, true, true}), InvertColor(HighlightColor(grid)));
    EXPECT_EQ(DayFillColor(grid, {red, -1, true, true, false}), HighlightColor(grid));
}

} // namespace
} // namespace veltra

namespace veltra {

// Today's and the blinking fills under the day number: readable at body-text
// contrast, unlike the month's other cells, in the highlight's hue.
TEST(MonthGridModel, TodayAndBlinkFillsKeepTheNumberReadable)
{
    const TColor white = MakeColor(255, 255, 255), black = 0;
    // The first start's grid and texts, the stored-looks white grid, and
    // plain white and black chosen by a user, on each other.
    const TColor grids[] = {10757677, white, black, MakeColor(192, 220, 192), MakeColor(255, 251, 240)};
    const TColor texts[] = {12042541, 8548821, white, black, MakeColor(0, 255, 0)};
    for (const TColor grid : grids) {
        for (const TColor text : texts) {
            if (ContrastRatio(grid, text) < kBodyTextContrast)
                continue; // unreadable on every day: the user's own choice
            const TDayFill today{-1, -1, true, false, false, text};
            const TDayFill blinkOn{-1, -1, false, true, false, text};
            const TDayFill blinkOff{-1, -1, false, true, true, text};
            for (const TDayFill &fill : {today, blinkOn, blinkOff}) {
                const TColor c = DayFillColor(grid, fill);
                // Body-text contrast, or large text where no fill unlike the
                // grid reaches it (pink on black: only near-black does).
                const bool bodyReachable = ReadableFill(HighlightColor(grid), text, kBodyTextContrast, grid) !=
                                           ReadableFill(HighlightColor(grid), text, kLargeTextContrast, grid);
                EXPECT_GE(ContrastRatio(c, text), bodyReachable ? kBodyTextContrast : kLargeTextContrast)
                    << grid << " / " << text;
                if (!fill.BlinkInverted) { // the other phase need only differ from this one
                    EXPECT_GE(std::abs(ColorToHls(c).L - ColorToHls(grid).L), 20) << grid << " / " << text;
                }
                const TColor hue = fill.BlinkInverted ? InvertColor(HighlightColor(grid)) : HighlightColor(grid);
                if (ColorToHls(hue).S > 0 && ColorToHls(c).S > 0) { // rounding moves the hue a step
                    EXPECT_NEAR(ColorToHls(c).H, ColorToHls(hue).H, 2) << grid << " / " << text;
                }
            }
            // The blink still alternates.
            EXPECT_NE(DayFillColor(grid, blinkOn), DayFillColor(grid, blinkOff)) << grid << " / " << text;
        }
    }
    // The first start's today: teal on the highlight was 2.3:1.
    EXPECT_LT(ContrastRatio(HighlightColor(10757677), 12042541), 3.0);
}

// A solar term or holiday under today's number is drawn in the other text
// colour, smaller: the fill carries both (pink 小寒 under a teal 5 stood at
// 3.1:1 on the highlight made for the number alone).
TEST(MonthGridModel, TodaysFillAlsoCarriesTheNamesUnderTheNumber)
{
    const TColor white = MakeColor(255, 255, 255), teal = 12042541, pink = 8548821;
    struct TCase {
        TColor Grid, Number, Names;
    };
    const TCase cases[] = {
        {white, teal, pink},    // the stored looks
        {white, pink, teal},    // a holiday today
        {10757677, teal, pink}, // the first start's grid
    };
    for (const TCase &c : cases) {
        for (const TDayFill &fill : {TDayFill{-1, -1, true, false, false, c.Number, c.Names},
                                     TDayFill{-1, -1, false, true, false, c.Number, c.Names}}) {
            const TColor back = DayFillColor(c.Grid, fill);
            EXPECT_GE(ContrastRatio(back, c.Number), kBodyTextContrast) << c.Grid;
            EXPECT_GE(ContrastRatio(back, c.Names), kBodyTextContrast) << c.Grid;
        }
    }
    // Without names the fill stays what the number alone asks for.
    EXPECT_EQ(DayFillColor(white, {-1, -1, true, false, false, teal}),
              ReadableFill(HighlightColor(white), teal, kBodyTextContrast, white));
}

} // namespace veltra
