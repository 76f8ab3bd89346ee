// When the forecast is fetched: once at start-up, then about every hour, and
// one minute after a failed try. The forecast keeps the times; these
// functions only move them.
#pragma once

#include "platform/date_time.h"

namespace veltra {

struct TWeatherTimes {
    TDateTime GetTime = 0;  // when the last fetch began
    TDateTime NeedTime = 0; // when an hourly fetch became due; 0 = none
    TDateTime MissTime = 0; // when the last fetch failed; 0 = none
    int TryCount = 0;       // failed fetches in a row
};

// One clock tick, only called while a weather address is set. True when a
// fetch is to begin now; GetTime is then already set to `now`.
bool WeatherScheduleTick(TWeatherTimes &t, TDateTime now);

// A fetch that got no page. True on the fourth failure in a row: the person
// is told once, and the next try is left to the hourly schedule.
bool WeatherFetchFailed(TWeatherTimes &t, TDateTime now);

// A fetch that got a page.
void WeatherFetchSucceeded(TWeatherTimes &t);

} // namespace veltra
