// The program's date type: a day count held as a double, days since
// 1899-12-30, with the time of day as the fraction. Stored dates are whole
// days and compare exactly. Weekdays of this arithmetic run 1 = Sunday ...
// 7 = Saturday.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <cstdint>

namespace veltra {

using TDateTime = double;

// Days from 0001-01-01 (proleptic Gregorian) to 1899-12-30.
inline constexpr std::int64_t kDateDelta = 693594;

inline bool IsLeapYear(int year)
{
    return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

inline int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return (month == 2 && IsLeapYear(year)) ? 29 : kDays[month - 1];
}

inline bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// Returns false and leaves `out` alone for an impossible date.
inline bool TryEncodeDate(int year, int month, int day, TDateTime &out)
{
    if (!IsValidDate(year, month, day))
        return false;
    const std::int64_t y = year - 1;
    std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    days += day - 1;
    out = static_cast<double>(days - kDateDelta + 1);
    return true;
}

// 0 for an impossible date; callers that can meet one use TryEncodeDate.
inline TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime d = 0;
    TryEncodeDate(year, month, day, d);
    return d;
}

inline void DecodeDate(TDateTime date, int &year, int &month, int &day)
{
    // Days since 0001-01-01, by the civil-from-days algorithm shifted to a
    // March-based year so leap days fall at the end.
    std::int64_t z = static_cast<std::int64_t>(std::floor(date)) + kDateDelta - 1 + 306;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400 + 1;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
    year = static_cast<int>(y - 1);
    month = static_cast<int>(m);
}

// 1 = Sunday ... 7 = Saturday. 1899-12-30 was a Saturday.
inline int DayOfWeek(TDateTime date)
{
    std::int64_t d = static_cast<std::int64_t>(std::floor(date));
    return static_cast<int>(((d - 1) % 7 + 7) % 7) + 1;
}

inline int YearOf(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    return y;
}
inline int MonthOf(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    return m;
}
inline int DayOf(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    return d;
}

// Four-digit year, two-digit month and day: 2019/05/01, as the settings file
// stores a date and as captions and search hits show one.
inline std::string SlashDate(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, d);
    return buf;
}

} // namespace veltra
