// The forecast's source and the national weather service's place as
// "Config.ini" holds them.
#pragma once

#include "model/jma_place.h"
#include "settings/config_keys.h"

#include <string>
#include <string_view>

namespace veltra {

// The stored source; without one, a file that names a forecast page keeps
// the weather site and every other file (a new one too) uses the service.
TWeatherSource WeatherSourceOf(const TIniFile &ini);
std::string_view WeatherSourceText(TWeatherSource source);
TJmaPlace ReadJmaPlace(const TIniFile &ini);

} // namespace veltra
