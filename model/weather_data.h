// One day of the ten-day forecast, as the forecast fills it and the day
// information reads it.
#pragma once

#include "platform/date_time.h"

#include <array>
#include <string>

namespace veltra {

struct TWeatherData {
    TDateTime Date = 0;
    std::string Str;      // the forecast text; empty when the page had none
    std::string IconFile; // file name of the day's icon in the icon folder
};

using TWeatherDataArray = std::array<TWeatherData, 10>;

} // namespace veltra
