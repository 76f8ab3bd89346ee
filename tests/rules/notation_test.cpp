/*
 * Checks the texts for Japanese era years, month captions and weekday headers. The era cases sit
 * on both sides of each change of era, and the caption cases reuse some of those months, because
 * the era caption must agree with the era year.
 */
#include "rules/notation.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(EraYearText, EraBoundaries)
{
    struct Case {
        int Year, Month, Day;
        const char *Text;
    } cases[] = {
        {2019, 4, 30, "平成31年"},
        {2019, 5, 1, "令和1年"},
        {2024, 5, 1, "令和6年"},
        {1988, 12, 31, "昭和63年"},
        // Eras count from the first day of the month they began in, because a
        // caption names a whole month by its first day: January 1989 is 平成.
        {1989, 1, 1, "平成1年"},
        {1989, 1, 8, "平成1年"},
        {1926, 11, 30, "大正15年"},
        {1926, 12, 1, "昭和1年"},
        {1912, 7, 1, "大正1年"},
        {1868, 1, 1, "明治1年"},
        {1867, 12, 31, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EraYearText(EncodeDate(c.Year, c.Month, c.Day)), c.Text) << c.Year << "-" << c.Month;
}

TEST(MonthCaptionText, AllModes)
{
    // Modes 7 and -1 lie outside the known range and give the English month with its year, as mode
    // 4 does. In mode 6 December 1867 precedes the first era, so the Western year is used.
    struct Case {
        int Year, Month, Mode;
        const char *Text;
    } cases[] = {
        {2024, 5, 0, "2024年5月"},    {2024, 5, 1, "2024/5"},
        {2024, 5, 2, "5月"},          {2024, 5, 3, "5"},
        {2024, 5, 4, "May 2024"},     {2024, 12, 5, "December"},
        {2024, 5, 6, "令和6年5月"},   {2019, 4, 6, "平成31年4月"},
        {2019, 5, 6, "令和1年5月"},   {1989, 1, 6, "平成1年1月"},
        {1926, 12, 6, "昭和1年12月"}, {1912, 7, 6, "大正1年7月"},
        {1868, 1, 6, "明治1年1月"},   {1867, 12, 6, "1867年12月"},
        {2024, 1, 7, "January 2024"}, {2024, 1, -1, "January 2024"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MonthCaptionText(c.Year, c.Month, c.Mode), c.Text) << c.Year << "-" << c.Month << " mode " << c.Mode;
}

TEST(WeekdayHeaderText, FollowsFirstWeekdayAndNotation)
{
    const char *mondayFirst[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const char *sundayFirst[] = {"日", "月", "火", "水", "木", "金", "土"};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(WeekdayHeaderText(1, c, WeekDayModeEnglish), mondayFirst[c]);
        EXPECT_EQ(WeekdayHeaderText(0, c, WeekDayModeJapanese), sundayFirst[c]);
    }
    // The week starts on Saturday (6) here, so column 1 wraps round to (6 + 1) % 7 = 0, Sunday.
    EXPECT_EQ(WeekdayHeaderText(6, 1, WeekDayModeJapanese), "日");
}

} // namespace
} // namespace veltra
