#include "rules/holidays.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace veltra {
namespace {

constexpr int kOpenEnd = 0;
constexpr int kSunday = 1;
constexpr int kMonday = 2;

enum class RuleKind { FixedDay, NthMonday, VernalEquinox, AutumnalEquinox };

struct HolidayRule {
    int Month;
    RuleKind Kind;
    int Day; // the day for FixedDay, n for NthMonday
    int FirstYear;
    int LastYear; // kOpenEnd: no end
    const char *Name;
    // Years inside the range in which the rule was suspended by special law.
    std::initializer_list<int> Except = {};
};

// Tested in this order within a month; the first match names the day.
// 2020 and 2021 moved three holidays around the Tokyo games by special law;
// in those years the ordinary rules for them are off and the moved days count.
const HolidayRule kHolidayTable[] = {
    {1, RuleKind::FixedDay, 1, 1948, kOpenEnd, "元日"},
    {1, RuleKind::FixedDay, 15, 1948, 1999, "成人の日"},
    {1, RuleKind::NthMonday, 2, 2000, kOpenEnd, "成人の日"},
    {2, RuleKind::FixedDay, 11, 1967, kOpenEnd, "建国記念の日"},
    {2, RuleKind::FixedDay, 23, 2020, kOpenEnd, "天皇誕生日"},
    {2, RuleKind::FixedDay, 24, 1989, 1989, "大喪の礼"},
    {3, RuleKind::VernalEquinox, 0, 1949, kOpenEnd, "春分の日"},
    {4, RuleKind::FixedDay, 29, 1948, 1988, "天皇誕生日"},
    {4, RuleKind::FixedDay, 29, 1989, 2006, "みどりの日"},
    {4, RuleKind::FixedDay, 29, 2007, kOpenEnd, "昭和の日"},
    {4, RuleKind::FixedDay, 10, 1959, 1959, "結婚の儀"},
    {5, RuleKind::FixedDay, 1, 2019, 2019, "天皇の即位"},
    {5, RuleKind::FixedDay, 3, 1948, kOpenEnd, "憲法記念日"},
    {5, RuleKind::FixedDay, 4, 2007, kOpenEnd, "みどりの日"},
    {5, RuleKind::FixedDay, 5, 1948, kOpenEnd, "こどもの日"},
    {6, RuleKind::FixedDay, 9, 1993, 1993, "結婚の儀"},
    {7, RuleKind::FixedDay, 20, 1996, 2002, "海の日"},
    {7, RuleKind::NthMonday, 3, 2003, kOpenEnd, "海の日", {2020, 2021}},
    {7, RuleKind::FixedDay, 23, 2020, 2020, "海の日"},
    {7, RuleKind::FixedDay, 24, 2020, 2020, "スポーツの日"},
    {7, RuleKind::FixedDay, 22, 2021, 2021, "海の日"},
    {7, RuleKind::FixedDay, 23, 2021, 2021, "スポーツの日"},
    {8, RuleKind::FixedDay, 11, 2016, kOpenEnd, "山の日", {2020, 2021}},
    {8, RuleKind::FixedDay, 10, 2020, 2020, "山の日"},
    {8, RuleKind::FixedDay, 8, 2021, 2021, "山の日"},
    {9, RuleKind::FixedDay, 15, 1966, 2002, "敬老の日"},
    {9, RuleKind::NthMonday, 3, 2003, kOpenEnd, "敬老の日"},
    {9, RuleKind::AutumnalEquinox, 0, 1948, kOpenEnd, "秋分の日"},
    {10, RuleKind::FixedDay, 10, 1966, 1999, "体育の日"},
    {10, RuleKind::FixedDay, 22, 2019, 2019, "即位礼正殿の儀"},
    {10, RuleKind::NthMonday, 2, 2000, 2019, "体育の日"},
    {10, RuleKind::NthMonday, 2, 2021, kOpenEnd, "スポーツの日", {2021}},
    {11, RuleKind::FixedDay, 3, 1948, kOpenEnd, "文化の日"},
    {11, RuleKind::FixedDay, 23, 1948, kOpenEnd, "勤労感謝の日"},
    {11, RuleKind::FixedDay, 12, 1990, 1990, "即位礼正殿の儀"},
    {12, RuleKind::FixedDay, 23, 1989, 2018, "天皇誕生日"},
};

bool RuleCoversYear(const HolidayRule &rule, int year)
{
    if (year < rule.FirstYear || (rule.LastYear != kOpenEnd && year > rule.LastYear))
        return false;
    for (int y : rule.Except)
        if (y == year)
            return false;
    return true;
}

bool RuleMatches(const HolidayRule &rule, TDateTime date, int year, int day)
{
    switch (rule.Kind) {
    case RuleKind::FixedDay:
        return day == rule.Day;
    case RuleKind::NthMonday:
        return date == NthWeekdayOfMonth(year, rule.Month, rule.Day, kMonday);
    case RuleKind::VernalEquinox:
        return date == VernalEquinoxDay(year);
    case RuleKind::AutumnalEquinox:
        return date == AutumnalEquinoxDay(year);
    }
    return false;
}

// Leap years in 1..y, extended to y <= 0 with floor division so that ranges
// across year 0 still count correctly.
std::int64_t LeapYearsUpTo(std::int64_t y)
{
    auto floorDiv = [](std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    return floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400);
}

// Day of the month from an equinox approximation: the fraction is dropped
// toward zero. Computed in extended precision so that a value a hair below an
// integer is not rounded up to it.
TDateTime EquinoxDate(int year, int month, long double base)
{
    const int leapYears = CountLeapYears(1940, year);
    const long double v = (static_cast<long double>(year) - 1940) * 0.2421904L + base - (leapYears - 1);
    const long double day = std::trunc(v);
    if (day < 1 || day > 31)
        return 0;
    return EncodeDate(year, month, static_cast<int>(day));
}

} // namespace

TDateTime NthWeekdayOfMonth(int year, int month, int n, int weekday)
{
    TDateTime first = 0;
    if (!TryEncodeDate(year, month, 1, first))
        return 0;
    const int c = DayOfWeek(first);
    const int day = c <= weekday ? weekday - c + 1 + 7 * (n - 1) : weekday - c + 1 + 7 * n;
    return EncodeDate(year, month, day);
}

int CountLeapYears(int firstYear, int lastYear)
{
    if (lastYear < firstYear)
        return 0;
    return static_cast<int>(LeapYearsUpTo(lastYear) - LeapYearsUpTo(static_cast<std::int64_t>(firstYear) - 1));
}

TDateTime VernalEquinoxDay(int year)
{
    return EquinoxDate(year, 3, 21.147L);
}

TDateTime AutumnalEquinoxDay(int year)
{
    // The approximation says the 23rd for 1979; the equinox fell on the 24th.
    if (year == 1979)
        return EncodeDate(1979, 9, 24);
    return EquinoxDate(year, 9, 23.5412L);
}

bool IsNationalHoliday(TDateTime date, std::string &name)
{
    name.clear();
    date = std::floor(date);
    int year, month, day;
    DecodeDate(date, year, month, day);
    if (year < 1948)
        return false;
    for (const HolidayRule &rule : kHolidayTable) {
        if (rule.Month != month || !RuleCoversYear(rule, year))
            continue;
        if (RuleMatches(rule, date, year, day)) {
            name = rule.Name;
            return true;
        }
    }
    return false;
}

bool IsHoliday(TDateTime date, std::string &name)
{
    date = std::floor(date);
    if (IsNationalHoliday(date, name))
        return true;

    // Neighbours are judged by the table alone: a substitute or citizens'
    // holiday never makes another one.
    std::string ignored;
    auto national = [&ignored](TDateTime d) { return IsNationalHoliday(d, ignored); };
    const int weekday = DayOfWeek(date);

    if (date >= EncodeDate(1973, 4, 12) && weekday == kMonday && national(date - 1)) {
        name = "振替休日";
        return true;
    }

    if (date >= EncodeDate(1988, 5, 4) && weekday != kSunday && national(date - 1) && national(date + 1)) {
        name = "国民の休日";
        return true;
    }

    // Since 2007 a Sunday holiday moves to the first following day that is no
    // holiday, which may be later than Monday when a run of holidays follows.
    if (date >= EncodeDate(2008, 5, 6) && weekday != kSunday && national(date - (weekday - 1))) {
        bool allHolidays = true;
        for (TDateTime d = date - 1; d >= date - (weekday - kMonday); d -= 1) {
            if (!national(d)) {
                allHolidays = false;
                break;
            }
        }
        if (allHolidays) {
            name = "振替休日";
            return true;
        }
    }
    return false;
}

} // namespace veltra
