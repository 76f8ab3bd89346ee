// The 24 solar terms, the seasonal days 土用, 入梅 and 半夏生, and the dates
// of 立春 and the equinoxes.
#include "hoshimi.h"
#include "hoshimi_internal.h"

namespace hoshimi {

namespace {

// Index of the event at a whole degree of longitude, or 27 when the degree
// is not an event.
int TermIndexOfDegree(int64_t n)
{
    switch (n) {
    case 27:
    case 117:
    case 207:
    case 297:
        return 0; // 土用
    case 80:
        return 25; // 入梅
    case 100:
        return 26; // 半夏生
    case 0:
        return 4; // 春分 after the wrap
    default:
        break;
    }
    if (n >= 15 && n <= 360 && n % 15 == 0) {
        // 立春 at 315 is index 1; the terms follow every 15 degrees.
        return static_cast<int>((n - 315 + 360) % 360 / 15) + 1;
    }
    return 27;
}

TSekkiResult LastSekki = {27, 0, 0};
double LastKisetuHour = 0;

} // namespace

TSekkiResult SekkiOfDay(double dayCount)
{
    // Longitudes at 0 h JST of the day and of the next, without delta T and
    // unnormalised: near 春分 they run past 360 before dropping back.
    const double l0 = SunLongitudeAt(dayCount * YearsPerDay);
    const double l1 = SunLongitudeAt((dayCount + 1) * YearsPerDay);

    TSekkiResult r{27, 0, l1};
    if (TruncToInt(l1) == TruncToInt(l0)) {
        r.Hour = 88.8;
        return r;
    }
    // Only the degree just below the end longitude counts, even on a day
    // that passes two.
    const double n = TruncToInt(l1);
    r.Index = TermIndexOfDegree(static_cast<int64_t>(n));
    if (r.Index == 27)
        r.Hour = 99.9;
    else
        r.Hour = (n - l0) * 24 / (l1 - l0); // longitude taken as linear over the day
    return r;
}

int64_t TermDay(int64_t year, int64_t month, int64_t startDay, double angle, double *hour)
{
    double S = DayCountsOf(year, month, startDay).D;
    double prev = 0, l = 0;
    int64_t day = startDay;
    // The Sun reaches any angle within a year of every real start day; the
    // bound only stops dates so far off that the series no longer track it.
    for (int i = 0; i < MaxTermSearchDays; ++i) {
        l = SunLongitudeAt(TimeArgument(S * YearsPerDay));
        // Left unnormalised below 400 so that 360 can be reached in March.
        if (l > 400)
            l = Normalize360(l);
        S = S + 1;
        day = day + 1;
        if (l >= angle)
            break;
        prev = l;
    }
    TermSearchDayCount = S - 2;
    *hour = (angle - prev) * 24 / (l - prev);
    return day - 2;
}

} // namespace hoshimi

using namespace hoshimi;

extern "C" HOSHIMI_API const char *HOSHIMI_CALL SekkiDll(int *term, double *hour, double *sunLongitude)
{
    LastSekki = SekkiOfDay(State.DayCount);
    if (term)
        *term = LastSekki.Index;
    if (hour)
        *hour = LastSekki.Hour;
    if (sunLongitude)
        *sunLongitude = LastSekki.EndLongitude;
    return SetNameBuffer(TermNames[LastSekki.Index]);
}

extern "C" HOSHIMI_API int HOSHIMI_CALL KisetuDll(int kind, double *hour)
{
    int64_t day;
    switch (kind) {
    case 1:
        day = TermDay(State.Year, 2, 1, 315, &LastKisetuHour);
        break; // 立春
    case 2:
        day = TermDay(State.Year, 3, 18, 360, &LastKisetuHour);
        break; // 春分
    case 3:
        day = TermDay(State.Year, 9, 20, 180, &LastKisetuHour);
        break; // 秋分
    default:
        return 0;
    }
    if (hour)
        *hour = LastKisetuHour;
    // The search is bounded, so the day stays within a few hundred of the start.
    return static_cast<int>(day);
}
