/*
 * Checks how a forecast's address is built from an office code and a base address, and which
 * inputs give none. It also covers the choice between the two weather sources, the size of the
 * office table and the caption of a place.
 */
#include "weather_speech/jma_offices.h"

#include "settings/config_keys.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(JmaOffices, DocumentAddressGoesThroughTheWebAddressGate)
{
    const std::string base(*kJmaBaseAddress.Default);
    const struct {
        // An empty Address means the pair is refused: an unusable office code, or a base that
        // isn't an http or https address with a host and no spaces.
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
    EXPECT_EQ(JmaPlaceCaption(JmaOfficeName("130000"), "東京地方"), "天気予報: 東京都 東京地方");
}

} // namespace
} // namespace veltra
