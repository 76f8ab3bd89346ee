#include "rules/holidays.h"

#include <gtest/gtest.h>

#include <string>

namespace veltra {
namespace {

struct HolidayCase {
    int Year, Month, Day;
    const char *Name; // "" for an ordinary day
};

void ExpectHolidays(std::initializer_list<HolidayCase> cases)
{
    for (const HolidayCase &c : cases) {
        std::string name = "stale";
        const bool holiday = IsHoliday(EncodeDate(c.Year, c.Month, c.Day), name);
        EXPECT_EQ(name, c.Name) << c.Year << "-" << c.Month << "-" << c.Day;
        EXPECT_EQ(holiday, !name.empty()) << c.Year << "-" << c.Month << "-" << c.Day;
    }
}

// Each table row at both ends of its years and just outside them. Dates and
// names from the national holiday law (国民の祝日に関する法律) with its
// amendments, and the Cabinet Office's published holiday lists (内閣府
// 「国民の祝日について」); the one-off ceremony days by their own laws.
TEST(IsHoliday, TableRowsOverTheirYears)
{
    ExpectHolidays({
        {1947, 1, 1, ""},
        {1948, 1, 1, "元日"},
        {1999, 1, 15, "成人の日"},
        {2000, 1, 15, ""},
        {2000, 1, 10, "成人の日"},
        {2024, 1, 8, "成人の日"},
        {1966, 2, 11, ""},
        {1967, 2, 11, "建国記念の日"},
        {2019, 2, 23, ""},
        {2020, 2, 23, "天皇誕生日"},
        {1989, 2, 24, "大喪の礼"},
        {1948, 3, 21, ""},
        {1949, 3, 21, "春分の日"},
        {1959, 4, 10, "結婚の儀"},
        {1988, 4, 29, "天皇誕生日"},
        {1989, 4, 29, "みどりの日"},
        {2006, 4, 29, "みどりの日"},
        {2007, 4, 29, "昭和の日"},
        {2019, 5, 1, "天皇の即位"},
        {2020, 5, 1, ""},
        {1948, 5, 3, "憲法記念日"},
        {2007, 5, 4, "みどりの日"},
        {1948, 5, 5, "こどもの日"},
        {1993, 6, 9, "結婚の儀"},
        {1995, 7, 20, ""},
        {1996, 7, 20, "海の日"},
        {2002, 7, 20, "海の日"},
        {2003, 7, 20, ""},
        {2003, 7, 21, "海の日"},
        {2015, 8, 11, ""},
        {2016, 8, 11, "山の日"},
        {1965, 9, 15, ""},
        {1966, 9, 15, "敬老の日"},
        {2002, 9, 15, "敬老の日"},
        {2004, 9, 15, ""},
        {2004, 9, 20, "敬老の日"},
        {1948, 9, 23, "秋分の日"},
        {1965, 10, 10, ""},
        {1966, 10, 10, "体育の日"},
        {2000, 10, 10, ""},
        {2000, 10, 9, "体育の日"},
        {2019, 10, 14, "体育の日"},
        {2019, 10, 22, "即位礼正殿の儀"},
        {2022, 10, 10, "スポーツの日"},
        {1948, 11, 3, "文化の日"},
        {1948, 11, 23, "勤労感謝の日"},
        {1990, 11, 12, "即位礼正殿の儀"},
        {1988, 12, 23, ""},
        {1989, 12, 23, "天皇誕生日"},
        {2018, 12, 23, "天皇誕生日"},
        {2019, 12, 23, ""},
    });
}

// The games of 2020 and 2021 moved three holidays by special law; the
// ordinary days of those holidays are working days in both years.
TEST(IsHoliday, HolidaysMovedIn2020And2021)
{
    ExpectHolidays({
        {2020, 7, 20, ""},
        {2020, 7, 23, "海の日"},
        {2020, 7, 24, "スポーツの日"},
        {2020, 8, 10, "山の日"},
        {2020, 8, 11, ""},
        {2020, 10, 12, ""},
        {2021, 7, 19, ""},
        {2021, 7, 22, "海の日"},
        {2021, 7, 23, "スポーツの日"},
        {2021, 8, 8, "山の日"},
        {2021, 8, 9, "振替休日"},
        {2021, 8, 11, ""},
        {2021, 10, 11, ""},
        {2022, 7, 18, "海の日"},
        {2022, 8, 11, "山の日"},
    });
}

TEST(IsHoliday, SubstituteAndCitizensHolidays)
{
    ExpectHolidays({
        // Monday substitutes start with the 1973 amendment.
        {1973, 2, 12, ""},
        {1973, 4, 30, "振替休日"},
        {1987, 5, 4, "振替休日"},
        // A weekday between two holidays, from 1988.
        {1988, 5, 4, "国民の休日"},
        {2006, 5, 4, "国民の休日"},
        {2009, 9, 22, "国民の休日"},
        {2015, 9, 22, "国民の休日"},
        {2026, 9, 22, "国民の休日"},
        {2019, 4, 30, "国民の休日"},
        {2019, 5, 2, "国民の休日"},
        // Since 2007 a Sunday holiday moves past a run of holidays.
        {2008, 5, 6, "振替休日"},
        {2009, 5, 6, "振替休日"},
        {2019, 5, 6, "振替休日"},
        {2018, 12, 24, "振替休日"},
        {2024, 2, 12, "振替休日"},
        {2024, 9, 22, "秋分の日"},
        {2024, 9, 23, "振替休日"},
        // Only table holidays count as neighbours: 05-06 is itself a substitute.
        {2009, 5, 7, ""},
    });
}

TEST(IsHoliday, IgnoresTimeOfDayAndNationalTestSkipsDerivedDays)
{
    std::string name;
    EXPECT_TRUE(IsHoliday(EncodeDate(2024, 1, 1) + 0.75, name));
    EXPECT_EQ(name, "元日");

    name = "stale";
    EXPECT_FALSE(IsNationalHoliday(EncodeDate(2019, 5, 6), name));
    EXPECT_EQ(name, "");
    EXPECT_FALSE(IsNationalHoliday(EncodeDate(2019, 4, 30), name));
    EXPECT_TRUE(IsNationalHoliday(EncodeDate(2019, 5, 5), name));
    EXPECT_EQ(name, "こどもの日");
}

// Official equinox days as announced each year by the National Astronomical
// Observatory (暦要項) and listed by the Cabinet Office.
TEST(EquinoxDays, MatchAnnouncedDays)
{
    struct Case {
        int Year, VernalDay, AutumnalDay;
    } cases[] = {
        {1948, 21, 23}, {1949, 21, 23}, {1979, 21, 24}, {2000, 20, 23}, {2012, 20, 22}, {2016, 20, 22}, {2020, 20, 22},
        {2021, 20, 23}, {2022, 21, 23}, {2023, 21, 23}, {2024, 20, 22}, {2025, 20, 23}, {2026, 20, 23},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VernalEquinoxDay(c.Year), EncodeDate(c.Year, 3, c.VernalDay)) << c.Year;
        EXPECT_EQ(AutumnalEquinoxDay(c.Year), EncodeDate(c.Year, 9, c.AutumnalDay)) << c.Year;
    }
    std::string name;
    EXPECT_FALSE(IsHoliday(EncodeDate(1979, 9, 23), name));
}

TEST(NthWeekdayOfMonth, CountsFromTheMonthsFirstWeekday)
{
    constexpr int kSunday = 1, kMonday = 2;
    EXPECT_EQ(NthWeekdayOfMonth(2019, 7, 3, kMonday), EncodeDate(2019, 7, 15)); // starts on a Monday
    EXPECT_EQ(NthWeekdayOfMonth(2024, 1, 2, kMonday), EncodeDate(2024, 1, 8));  // starts on a Monday
    EXPECT_EQ(NthWeekdayOfMonth(2021, 9, 3, kMonday), EncodeDate(2021, 9, 20)); // starts on a Wednesday
    EXPECT_EQ(NthWeekdayOfMonth(2024, 9, 1, kSunday), EncodeDate(2024, 9, 1));
    EXPECT_EQ(NthWeekdayOfMonth(2024, 10, 1, kSunday), EncodeDate(2024, 10, 6));
    EXPECT_EQ(NthWeekdayOfMonth(2021, 2, 5, kMonday), 0); // there is no fifth
}

TEST(CountLeapYears, ClosedGregorianRange)
{
    EXPECT_EQ(CountLeapYears(1940, 1940), 1);
    EXPECT_EQ(CountLeapYears(1940, 2024), 22);
    EXPECT_EQ(CountLeapYears(1900, 1900), 0);
    EXPECT_EQ(CountLeapYears(2000, 2000), 1);
    EXPECT_EQ(CountLeapYears(1, 400), 97);
    EXPECT_EQ(CountLeapYears(2025, 2024), 0);
}

} // namespace
} // namespace veltra
