/*
 * Turns dates, month numbers and weekday numbers into display texts from constant tables, without
 * changing any state. MonthCaptionText builds its English and era forms on EnglishMonthName and
 * EraYearText, while WeekdayHeaderText hands its sum to WeekdayName, which brings it into range.
 */
#include "rules/notation.h"

#include <array>

namespace veltra {
namespace {

struct Era {
    const char *Name;
    // Year also serves as era year 1, so 2024 gives 2024 - 2019 + 1 = 6.
    int Year, Month, Day; // first day counted in the era
};

// The first days are those of the months in which the eras began, because a
// caption names a whole month by its first day.
constexpr std::array<Era, 5> kEras{{
    {"令和", 2019, 5, 1},
    {"平成", 1989, 1, 1},
    {"昭和", 1926, 12, 1},
    {"大正", 1912, 7, 1},
    {"明治", 1868, 1, 1},
}};

constexpr std::array<const char *, 12> kEnglishMonths{"January",   "February", "March",    "April",
                                                      "May",       "June",     "July",     "August",
                                                      "September", "October",  "November", "December"};

constexpr std::array<const char *, 7> kJapaneseWeekdays{"日", "月", "火", "水", "木", "金", "土"};
constexpr std::array<const char *, 7> kEnglishWeekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

int Mod7(int n)
{
    // C++ keeps the sign in a remainder: -1 % 7 is -1, and adding 7 before the second % gives 6, a
    // valid index.
    return ((n % 7) + 7) % 7;
}

} // namespace

std::string EraYearText(TDateTime date)
{
    // Relies on kEras running from newest to oldest: the first start not after the date wins, so
    // 2019-04-30 passes over 令和 and becomes 平成31年.
    for (const Era &era : kEras) {
        if (date >= EncodeDate(era.Year, era.Month, era.Day))
            return era.Name + std::to_string(YearOf(date) - era.Year + 1) + "年";
    }
    return {};
}

std::string EnglishMonthName(int month)
{
    if (month < 1 || month > 12)
        return {};
    return kEnglishMonths[month - 1];
}

std::string MonthCaptionText(int year, int month, int monthMode)
{
    const std::string y = std::to_string(year);
    std::string m = std::to_string(month);
    switch (monthMode) {
    case MonthModeYearMonthKanji:
        return y + "年" + m + "月";
    case MonthModeYearSlashMonth:
        return y + "/" + m;
    case MonthModeMonthKanji:
        return m + "月";
    case MonthModeMonthNumber:
        return m;
    case MonthModeEnglish:
        return EnglishMonthName(month);
    case MonthModeEra: {
        // A month that cannot be encoded takes the same fallback as one without an era.
        TDateTime first = 0;
        std::string era = TryEncodeDate(year, month, 1, first) ? EraYearText(first) : std::string();
        return era.empty() ? y + "年" + m + "月" : era + m + "月";
    }
    case MonthModeEnglishYear:
    default:
        return EnglishMonthName(month) + " " + y;
    }
}

std::string WeekdayName(int weekday, int weekDayMode)
{
    const int w = Mod7(weekday);
    return weekDayMode == WeekDayModeJapanese ? kJapaneseWeekdays[w] : kEnglishWeekdays[w];
}

std::string WeekdayHeaderText(int startOfWeek, int column, int weekDayMode)
{
    // With a week starting on Monday the last column gives 1 + 6 = 7, which wraps to Sunday.
    return WeekdayName(startOfWeek + column, weekDayMode);
}

} // namespace veltra
