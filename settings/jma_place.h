// The national weather service's offices, and the forecast's source and place
// as "Config.ini" holds them. The offices are fixed; the areas are named by
// each office's document.
#pragma once

#include "model/jma_place.h"
#include "settings/config_keys.h"

#include <span>
#include <string>
#include <string_view>

namespace veltra {

struct TJmaOffice {
    std::string_view Code, Name;
};

// The 57 forecast offices, north to south.
std::span<const TJmaOffice> JmaOffices();
// The office's name, or an empty text for a code that is not an office.
std::string_view JmaOfficeName(std::string_view code);

// The stored source; without one, a file that names a forecast page keeps
// the weather site and every other file (a new one too) uses the service.
TWeatherSource WeatherSourceOf(const TIniFile &ini);
std::string_view WeatherSourceText(TWeatherSource source);
TJmaPlace ReadJmaPlace(const TIniFile &ini);

// The office's document, BaseAddress + Office + ".json"; empty when no office
// is chosen, the office is not one of the list, or the address is not a web
// address.
std::string JmaDocumentAddress(const TJmaPlace &place);
// The address a day's forecast comes from: the office's document for the
// service, else the forecast page entered for the weather site.
std::string ForecastAddress(TWeatherSource source, const TJmaPlace &place, const std::string &siteAddress);

// "天気予報: 東京都 東京地方"; the area name as the document gave it.
std::string JmaPlaceCaption(std::string_view office, std::string_view areaName);

} // namespace veltra
