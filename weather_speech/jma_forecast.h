// Reads the national weather service's forecast document (JSON) for one area
// of an office: the short-range days, then the weekly series. A part of the
// document that is missing, of another length or unreadable costs the days
// it would have given, never the rest. Knows nothing of the network.
#pragma once

#include "platform/date_time.h"
#include "settings/jma_place.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltra {

struct TJmaDay {
    TDateTime Date = 0;
    int Code = 0; // the weather code; 0 when the day has none
    std::optional<int> High, Low;
};

struct TJmaForecast {
    bool Parsed = false;         // the body was a JSON array
    std::vector<TJmaArea> Areas; // the office's areas, as the short-range part names them
    TJmaArea Area;               // the area the days belong to
    std::vector<TJmaDay> Days;   // ascending dates, one entry per date
};

// `areaCode` picks the area; an unknown or empty code takes the first.
TJmaForecast ParseJmaForecast(std::string_view body, std::string_view areaCode);

// The service's short text for a code, e.g. "晴時々曇" for 101. A code the
// table does not know gets its family's word (晴, 曇, 雨, 雪); a code outside
// the families gets an empty text.
std::string JmaWeatherText(int code);
// The family whose picture the service draws for the code: 100, 200, 300 or
// 400; 0 outside the families.
int JmaIconFamily(int code);

// What the popup shows, the shape the site reader gives: "晴時々曇 12°C/3°C",
// "晴 12°C/" without a lowest; empty when the day has no code.
std::string JmaDayText(const TJmaDay &day);

// The ten days from `today` (index 0); a day the document does not cover has
// code 0.
std::array<TJmaDay, 10> JmaTenDays(const TJmaForecast &forecast, TDateTime today);

} // namespace veltra
