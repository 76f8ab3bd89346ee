// What the day popup, the editor and the speech tell about a day.
#pragma once

#include <string>

namespace veltra {

struct TDayInfo {
    std::string Sekki;
    std::string Rokuyo;
    std::string Weather;
    std::string Holiday;
    int PictureIndex = -1; // the forecast day whose picture goes with Weather; -1 none
};

} // namespace veltra
