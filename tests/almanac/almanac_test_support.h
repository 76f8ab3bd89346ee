// Helpers shared by the almanac tests.
#ifndef ALMANAC_TEST_SUPPORT_H
#define ALMANAC_TEST_SUPPORT_H

#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

namespace almanac_test {

// The library hands out Shift-JIS; the tests compare in UTF-8.
inline std::string FromShiftJis(const char *text)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "<no iconv>";
    std::string in(text);
    std::vector<char> out(in.size() * 4 + 4);
    char *src = in.data();
    std::size_t srcLeft = in.size();
    char *dst = out.data();
    std::size_t dstLeft = out.size();
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1))
        return "<invalid>";
    return std::string(out.data(), dst);
}

struct TCivilDate {
    int Year, Month, Day;
};

// Modified Julian Date of a proleptic Gregorian date, by the usual
// days-from-civil count, independent of the library's formulas.
inline long ModifiedJulianDate(int y, int m, int d)
{
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long unixDays = era * 146097 + doe - 719468;
    return unixDays + 40587;
}

inline TCivilDate CivilFromMjd(long mjd)
{
    long z = mjd - 40587 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
    return {y, m, d};
}

} // namespace almanac_test

#endif
