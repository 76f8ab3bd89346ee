/*
 * Checks that a day's almanac entries, holiday and forecast come together in one record, and that
 * the forecast part hangs on the address being given.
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
    // Only slot 1 is filled, the others stay value-initialised; the picture index expected below
    // is that same 1.
    data[1] = {EncodeDate(2024, 1, 1), "晴れ", "sun.png"};

    const TDayInfo newYear = GetDayInfo(EncodeDate(2024, 1, 1), "https://weather.example/", data);
    EXPECT_EQ(newYear.Rokuyo, "赤口");
    EXPECT_EQ(newYear.Holiday, "元日");
    EXPECT_EQ(newYear.Sekki, "");
    EXPECT_EQ(newYear.Weather, "晴れ");
    EXPECT_EQ(newYear.PictureIndex, 1);

    // Without the forecast's address no forecast is told, and no picture.
    const TDayInfo plain = GetDayInfo(EncodeDate(2024, 2, 10), "", data);
    EXPECT_EQ(plain.Rokuyo, "先勝");
    EXPECT_EQ(plain.Holiday, "");
    EXPECT_EQ(plain.Weather, "");
    // No picture is -1, because 0 is itself an index.
    EXPECT_EQ(plain.PictureIndex, -1);
}

} // namespace
} // namespace veltra
