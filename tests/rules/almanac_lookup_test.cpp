/*
 * Checks the solar term looked up for a date, and the combined day lookup, which fills the almanac
 * names, holiday and forecast in one call.
 */
#include "rules/almanac_lookup.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(GetSekki, TermsOfTheDay)
{
    EXPECT_EQ(GetSekki(EncodeDate(2024, 2, 4)), "立春");
    EXPECT_EQ(GetSekki(EncodeDate(2024, 3, 20)), "春分");
    EXPECT_EQ(GetSekki(EncodeDate(2024, 1, 1)), "");
}

TEST(GetDayInfo, CombinesAlmanacHolidayAndForecast)
{
    TWeatherDataArray data{};
    data[1] = {EncodeDate(2024, 1, 1), "晴れ", "sun.png"};
    std::string sekki = "stale", rokuyo, weather, holiday;
    int index = -1;

    GetDayInfo(EncodeDate(2024, 1, 1), "https://weather.example/", data, sekki, rokuyo, weather, holiday, index);
    EXPECT_EQ(rokuyo, "赤口");
    EXPECT_EQ(holiday, "元日");
    EXPECT_EQ(sekki, "");
    EXPECT_EQ(weather, "晴れ");
    EXPECT_EQ(index, 1);

    // With no address the weather is emptied, while index keeps the 1 left by the call above.
    GetDayInfo(EncodeDate(2024, 2, 10), "", data, sekki, rokuyo, weather, holiday, index);
    EXPECT_EQ(rokuyo, "先勝");
    EXPECT_EQ(holiday, "");
    EXPECT_EQ(weather, "");
    EXPECT_EQ(index, 1);
}

} // namespace
} // namespace veltra
