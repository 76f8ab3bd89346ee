// Which forecast the calendar shows, and for the national weather service
// (気象庁) the place: its forecast office and an area within the office.
#pragma once

#include <string>
#include <string_view>

namespace veltra {

enum class TWeatherSource { Jma, Site };

// Where the offices' documents are, unless "Config.ini" names another place.
inline constexpr std::string_view kJmaDefaultBaseAddress = "https://www.jma.go.jp/bosai/forecast/data/forecast/";

struct TJmaArea {
    std::string Code, Name;
};

struct TJmaPlace {
    std::string Office, Area;
    std::string BaseAddress{kJmaDefaultBaseAddress};
    bool operator==(const TJmaPlace &) const = default;
};

} // namespace veltra
