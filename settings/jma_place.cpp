/*
 * Turns settings entries into the forecast's source and place, with one pair of texts deciding
 * which stored source is recognised.
 */
#include "settings/jma_place.h"

#include "settings/ini_file.h"

namespace veltra {

TWeatherSource WeatherSourceOf(const TIniFile &ini)
{
    const std::string stored = ReadOr(ini, kWeatherSource.Key(), std::string());
    // The comparison is case-sensitive, so a stored "jma" falls through to the URL test, as an
    // empty text does.
    if (stored == WeatherSourceText(TWeatherSource::Jma))
        return TWeatherSource::Jma;
    if (stored == WeatherSourceText(TWeatherSource::Site))
        return TWeatherSource::Site;
    return Read(ini, kWeatherURL).empty() ? TWeatherSource::Jma : TWeatherSource::Site;
}

std::string_view WeatherSourceText(TWeatherSource source)
{
    // WeatherSourceOf matches stored values against these texts; after a change here, files
    // holding the old text would be judged by their URL.
    return source == TWeatherSource::Jma ? "Jma" : "Site";
}

TJmaPlace ReadJmaPlace(const TIniFile &ini)
{
    TJmaPlace place;
    place.Office = Read(ini, kJmaOffice);
    place.Area = Read(ini, kJmaArea);
    place.BaseAddress = Read(ini, kJmaBaseAddress);
    return place;
}

} // namespace veltra
