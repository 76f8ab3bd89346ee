// Reads the weather site's forecast page. The page is HTML, but the program
// has always read it as lines of text with known markers rather than as a
// document, so a change of the site's layout costs a day's text, never more.
// Knows nothing of the network: it gets the body's bytes and today's date.
#pragma once

#include "platform/date_time.h"

#include <array>
#include <string>
#include <string_view>

namespace veltra {

struct TWeatherPage {
    // False when the body held no lines at all: counted as a failed fetch.
    bool HasLines = false;
    // False when the first day's heading gave no date near today; nothing
    // below is then filled.
    bool DateFound = false;
    // The first day of the page: today, or yesterday shortly after midnight
    // while the site still shows yesterday first.
    TDateTime FirstDate = 0;
    std::string PlaceName;
    // Per forecast day (index 0 is FirstDate): the text, for example
    // "晴のち曇 25°C/15°C", and the icon's address as the page wrote it.
    std::array<std::string, 10> Texts;
    std::array<std::string, 10> IconAddresses;
};

TWeatherPage ParseWeatherPage(std::string_view body, TDateTime today);

} // namespace veltra
