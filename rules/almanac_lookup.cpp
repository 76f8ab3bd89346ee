#include "rules/almanac_lookup.h"

#include "almanac/hoshimi.h"
#include "rules/almanac_names.h"
#include "rules/holidays.h"

namespace veltra {
namespace {

// Rokuyo and solar terms do not depend on the place, so the place is zero.
void SetAlmanacDate(TDateTime d)
{
    int year, month, day;
    DecodeDate(d, year, month, day);
    int solarMonth = 0;
    SetdataDll(0.0, 0.0, 0.0, year, month, day, &solarMonth);
}

} // namespace

std::string GetSekki(TDateTime d)
{
    SetAlmanacDate(d);
    int term = 27;
    double hour = 0, sunLongitude = 0;
    // The library's own name is Shift-JIS; the program shows its own texts.
    SekkiDll(&term, &hour, &sunLongitude);
    return SekkiName(term);
}

std::string GetRokuyo(TDateTime d)
{
    SetAlmanacDate(d);
    int lunarMonth = 0, lunarDay = 0, rokuyo = -1;
    RokuyoDll(&lunarMonth, &lunarDay, &rokuyo);
    return RokuyoName(rokuyo);
}

TDayInfo GetDayInfo(TDateTime d, const std::string &weatherUrl, const TWeatherDataArray &weatherData)
{
    TDayInfo info;
    info.Rokuyo = GetRokuyo(d);
    info.Sekki = GetSekki(d);
    IsHoliday(d, info.Holiday);
    FindForecast(d, weatherUrl, weatherData, info.Weather, info.PictureIndex);
    return info;
}

} // namespace veltra
