#include "weather_speech/weather_schedule.h"

namespace veltra {

namespace {
constexpr double kMinute = 1.0 / (24 * 60);
constexpr double kSecond = kMinute / 60;
// Comparisons of day fractions: a tick that lands a few microseconds early
// through rounding still counts as on time.
constexpr double kSlack = kSecond / 1000;
} // namespace

bool WeatherScheduleTick(TWeatherTimes &t, TDateTime now)
{
    if (now + kSlack >= t.GetTime + 60 * kMinute && t.NeedTime == 0)
        t.NeedTime = now;
    bool fetch = false;
    if (t.NeedTime > 0 && now + kSlack >= t.NeedTime + 60 * kSecond) {
        t.NeedTime = 0;
        fetch = true;
    }
    if (!fetch && t.MissTime > 0 && now + kSlack >= t.MissTime + 60 * kSecond) {
        t.MissTime = 0;
        fetch = true;
    }
    if (fetch)
        t.GetTime = now;
    return fetch;
}

bool WeatherFetchFailed(TWeatherTimes &t, TDateTime now)
{
    t.MissTime = now;
    if (++t.TryCount < 4)
        return false;
    t.MissTime = 0;
    t.TryCount = 0;
    return true;
}

void WeatherFetchSucceeded(TWeatherTimes &t)
{
    t.MissTime = 0;
    t.TryCount = 0;
}

} // namespace veltra
