// The program's own names for the almanac library's index results, and the
// parts of the day information that need no library.
#pragma once

#include "platform/date_time.h"
#include "model/weather_data.h"

#include <string>

namespace veltra {

// Name of the solar term or seasonal day with the library's index 0-26;
// empty for any other index (27 means no term that day).
std::string SekkiName(int index);

// Name of the rokuyo with the library's index 0-5; empty for any other.
std::string RokuyoName(int index);

// The forecast text of `date`. With an empty weather address nothing is
// looked up. Otherwise the first entry whose Date equals `date` decides:
// a non-empty Str becomes `weather` and its position 0-9 becomes
// `balloonImageIndex`; an empty Str leaves the index as it was. `weather` is
// cleared first in every case.
void FindForecast(TDateTime date, const std::string &weatherUrl, const TWeatherDataArray &weatherData,
                  std::string &weather, int &balloonImageIndex);

} // namespace veltra
