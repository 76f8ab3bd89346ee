// The program's look-ups in the almanac library: the solar term and the
// rokuyo of a day. Calls the library's shared state, so callers keep to one
// thread (the user-interface thread).
#pragma once

#include "platform/date_time.h"
#include "model/day_info.h"
#include "model/weather_data.h"

#include <string>

namespace veltra {

// Name of the solar term or seasonal day on the date, or an empty text.
std::string GetSekki(TDateTime d);

// Rokuyo name of the date.
std::string GetRokuyo(TDateTime d);

// What the day popup, the editor and the speech tell about a day: solar
// term, rokuyo, forecast (see FindForecast) and holiday name.
TDayInfo GetDayInfo(TDateTime d, const std::string &weatherUrl, const TWeatherDataArray &weatherData);

} // namespace veltra
