/*
 * Checks how the forecast source is chosen from the settings file and how the address to fetch is
 * built. WeatherSourceOf picks the service or the site, and ForecastAddress then returns either
 * the address made from the chosen place or the site address it was given. An empty address is the
 * sign that nothing may be fetched.
 */
#include "settings/jma_place.h"

#include "settings/ini_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(JmaPlace, SourceFollowsTheStoredChoiceElseTheWeatherAddress)
{
    // A recognised Source wins even when a URL is stored. Without Source, a stored URL means the
    // site, and with neither the service is used. An unknown name such as "other" also falls back
    // to the service.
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

TEST(JmaPlace, DocumentAddressGoesThroughTheWebAddressGate)
{
    const std::string base(*kJmaBaseAddress.Default);
    // Both parts are checked: the office must be one with a forecast, and the base must be a web
    // address with a host and no spaces. Plain http is accepted, as the loopback case shows.
    const struct {
        std::string Office, Base, Address;
    } cases[] = {
        {"130000", base, base + "130000.json"},
        {"474000", "http://127.0.0.1:8080/", "http://127.0.0.1:8080/474000.json"},
        {"", base, ""},
        {"010000", base, ""}, // the national overview has no forecast
        {"../etc", base, ""},
        {"130000", "file:///tmp/", ""},
        {"130000", "https://", ""},
        {"130000", "https://host/a b/", ""},
    };
    for (const auto &c : cases) {
        TJmaPlace place;
        place.Office = c.Office;
        place.BaseAddress = c.Base;
        EXPECT_EQ(JmaDocumentAddress(place), c.Address) << c.Office << " " << c.Base;
    }
    TJmaPlace tokyo;
    tokyo.Office = "130000";
    const std::string site = "http://weather.example/forecast/13/";
    EXPECT_EQ(ForecastAddress(TWeatherSource::Jma, tokyo, site), JmaDocumentAddress(tokyo));
    EXPECT_EQ(ForecastAddress(TWeatherSource::Site, tokyo, site), site);
    EXPECT_EQ(JmaOffices().size(), 57u);
    EXPECT_EQ(JmaPlaceCaption("130000", "東京地方"), "天気予報: 東京都 東京地方");
}

} // namespace
} // namespace veltra
