/*
 * Writes short Config.ini texts one after another to the same path and checks which weather source
 * WeatherSourceOf picks.
 */
#include "settings/jma_place.h"

#include "settings/ini_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(JmaPlace, SourceFollowsTheStoredChoiceElseTheWeatherAddress)
{
    // Source=Jma wins over an address. Without a Source, an address gives Site and its absence
    // Jma. The unknown word "other", here without an address, gives Jma.
    const struct {
        const char *File;
        TWeatherSource Source;
    } cases[] = {
        {"", TWeatherSource::Jma},
        {"[Weather]\r\nURL=https://weather.example.jp/forecast/3/16/4410/13101/\r\n", TWeatherSource::Site},
        {"[Weather]\r\nURL=https://weather.example.jp/forecast/3/16/4410/13101/\r\nSource=Jma\r\n",
         TWeatherSource::Jma},
        {"[Weather]\r\nSource=Site\r\n", TWeatherSource::Site},
        {"[Weather]\r\nSource=other\r\n", TWeatherSource::Jma},
    };
    test::TTempFolder dir;
    const std::string path = dir / "Config.ini";
    for (const auto &c : cases) {
        test::WriteBytes(path, c.File);
        EXPECT_EQ(WeatherSourceOf(TIniFile(path)), c.Source) << c.File;
    }
}

} // namespace
} // namespace veltra
