#include "weather_speech/weather_schedule.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

constexpr double kSecond = 1.0 / 86400;

// Runs one-second ticks from `from` for `seconds`; returns the seconds
// (from `from`) at which a fetch began, answering each with `fails`.
std::vector<int> RunTicks(TWeatherTimes &t, TDateTime from, int seconds, bool fails, int *messages = nullptr)
{
    std::vector<int> fetches;
    for (int s = 0; s < seconds; ++s) {
        const TDateTime now = from + s * kSecond;
        if (!WeatherScheduleTick(t, now))
            continue;
        fetches.push_back(s);
        EXPECT_EQ(t.GetTime, now);
        if (!fails)
            WeatherFetchSucceeded(t);
        else if (WeatherFetchFailed(t, now) && messages)
            ++*messages;
    }
    return fetches;
}

TEST(WeatherSchedule, HourlyAfterSuccessEveryMinuteAfterFailure)
{
    const TDateTime start = 46000;
    TWeatherTimes ok;
    ok.GetTime = start;
    // The fetch after a good one comes 61 minutes later, then every 61 minutes.
    EXPECT_EQ(RunTicks(ok, start, 2 * 3660 + 100, false), (std::vector<int>{3660, 7320}));

    // Four failures in a row: three retries a minute apart, one message, and
    // the next try is the hourly one.
    TWeatherTimes bad;
    bad.GetTime = start;
    WeatherFetchFailed(bad, start);
    int messages = 0;
    const auto fetches = RunTicks(bad, start, 3900, true, &messages);
    EXPECT_EQ(fetches, (std::vector<int>{60, 120, 180, 3660 + 180}));
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(bad.TryCount, 1);
}

} // namespace
} // namespace veltra
