// Which forecast the calendar shows, and for the national weather service
// (気象庁) the place: its forecast office and an area within the office. The
// offices are fixed (weather_speech/jma_offices.h); the areas are named by
// each office's document.
#pragma once

#include <string>
#include <string_view>

namespace veltra {

enum class TWeatherSource { Jma, Site };

// Where the offices' documents are, unless "Config.ini" names another place.
inline constexpr std::string_view kJmaDefaultBaseAddress = "https://www.jma.go.jp/bosai/forecast/data/forecast/";

struct TJmaOffice {
    std::string_view Code, Name;
};

// The name of office `code` among `offices`; empty when it is none of them.
template <class Offices> std::string_view JmaOfficeNameIn(const Offices &offices, std::string_view code)
{
    for (const TJmaOffice &office : offices)
        if (office.Code == code)
            return office.Name;
    return {};
}

// "天気予報: 東京都 東京地方"; the area name as the office's document gave it.
inline std::string JmaPlaceCaption(std::string_view officeName, std::string_view areaName)
{
    std::string caption = "天気予報: ";
    caption += officeName;
    if (!areaName.empty())
        caption += " " + std::string(areaName);
    return caption;
}

struct TJmaArea {
    std::string Code, Name;
};

struct TJmaPlace {
    std::string Office, Area;
    std::string BaseAddress{kJmaDefaultBaseAddress};
    bool operator==(const TJmaPlace &) const = default;
};

} // namespace veltra
