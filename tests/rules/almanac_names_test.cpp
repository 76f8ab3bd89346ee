/*
 * Pins the almanac name tables at their ends and just outside them, and the forecast search over a
 * small fixed array. The outputs are preset to stale values, so that one the search cleared can be
 * told from one it left alone.
 */
#include "rules/almanac_names.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(AlmanacNames, IndexEndsAndOutOfRange)
{
    EXPECT_EQ(SekkiName(0), "土用");
    EXPECT_EQ(SekkiName(1), "立春");
    EXPECT_EQ(SekkiName(24), "大寒");
    EXPECT_EQ(SekkiName(26), "半夏生");
    EXPECT_EQ(SekkiName(27), "");
    EXPECT_EQ(SekkiName(-1), "");
    EXPECT_EQ(RokuyoName(0), "先勝");
    EXPECT_EQ(RokuyoName(5), "赤口");
    EXPECT_EQ(RokuyoName(6), "");
}

class FindForecastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Data[2] = {EncodeDate(2024, 5, 3), "晴れ", "sun.png"};
        Data[3] = {EncodeDate(2024, 5, 4), "", "none.png"};
        // A later duplicate must never be reached: the first entry decides.
        Data[4] = {EncodeDate(2024, 5, 4), "雨", "rain.png"};
    }
    TWeatherDataArray Data{};
    const std::string Url = "https://weather.example/forecast";
};

TEST_F(FindForecastTest, FirstEntryOfTheDateDecides)
{
    std::string weather = "stale";
    int index = 7;
    FindForecast(EncodeDate(2024, 5, 3), Url, Data, weather, index);
    EXPECT_EQ(weather, "晴れ");
    EXPECT_EQ(index, 2);

    // Slot 3 is the first entry for 05-04 and its text is empty, so weather is emptied and index
    // stays 7.
    weather = "stale";
    index = 7;
    FindForecast(EncodeDate(2024, 5, 4), Url, Data, weather, index);
    EXPECT_EQ(weather, "");
    EXPECT_EQ(index, 7);

    FindForecast(EncodeDate(2024, 5, 9), Url, Data, weather, index);
    EXPECT_EQ(weather, "");
    EXPECT_EQ(index, 7);
}

TEST_F(FindForecastTest, NoAddressNoForecast)
{
    std::string weather = "stale";
    int index = 7;
    // This date was found in slot 2 above, so only the empty address explains the missing
    // forecast.
    FindForecast(EncodeDate(2024, 5, 3), "", Data, weather, index);
    EXPECT_EQ(weather, "");
    EXPECT_EQ(index, 7);
}

} // namespace
} // namespace veltra
