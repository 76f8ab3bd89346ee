// SetdataDll: the place and date that every other export works on.
#include "hoshimi.h"
#include "hoshimi_internal.h"

using namespace hoshimi;

extern "C" HOSHIMI_API int HOSHIMI_CALL SetdataDll(double latitude, double longitude, double height, int year,
                                                   int month, int day, int *solarMonth)
{
    State.Height = height;
    // World geodetic system to the Tokyo datum, linearised for Japan.
    const double phi = latitude, lambda = longitude;
    State.Longitude = phi * 0.000046047 + lambda * 1.000083049 - 0.010041;
    State.Latitude = phi * 1.00010696 - lambda * 0.000017467 - 0.0046024;
    State.Year = year;
    State.Month = month;
    State.Day = day;
    State.DayCount = CalcDayCounts(year, month, day);

    State.SolarLongitude = EndOfDayLongitude(State.DayCount);
    if (solarMonth)
        *solarMonth = SolarMonthOfLongitude(State.SolarLongitude);

    return static_cast<int>(FloorMod(ModifiedJulianDay(State.DayCount) + 3, 7));
}
