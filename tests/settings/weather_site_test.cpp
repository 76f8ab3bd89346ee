/*
 * Checks the three functions that handle the address of a forecast page on the weather site.
 * ConvertOldWeatherURL moves a stored address to the current prefix, SetWeatherURL reduces an
 * entered one to its page, and WeatherSiteAddress picks what to open. They take their prefixes
 * from a TWeatherSite, so a test can change these freely.
 */
#include "settings/weather_site.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(WeatherSite, PageAddressIsThePrefixAndFourSegments)
{
    const TWeatherSite site;
    const std::string p = site.ForecastPrefix;
    // Each of the four segments must end in a slash. Whatever follows the fourth is cut off, so
    // 1hour.html disappears, while a missing last slash or too few segments give an empty result.
    const struct {
        std::string entered, page;
    } cases[] = {
        {p + "3/16/4410/13101/", p + "3/16/4410/13101/"},
        {p + "3/16/4410/13101/1hour.html", p + "3/16/4410/13101/"},
        {p + "3/16/4410/13101", ""},
        {p + "3/16/", ""},
        {"https://elsewhere.example/forecast/3/16/4410/13101/", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SetWeatherURL(c.entered, site), c.page) << c.entered;
}

TEST(WeatherSite, OldAddressesAreRewritten)
{
    const TWeatherSite site;
    bool changed = false;
    // Besides the prefix, the tail from the hyphen on is replaced by a slash: 4410-13101.html
    // becomes 4410/.
    EXPECT_EQ(ConvertOldWeatherURL(site.OldForecastPrefix + "3/16/4410-13101.html", site, changed),
              site.ForecastPrefix + "3/16/4410/");
    EXPECT_TRUE(changed);
    EXPECT_EQ(ConvertOldWeatherURL(site.OldForecastPrefix + "3/16/4410/13101/", site, changed),
              site.ForecastPrefix + "3/16/4410/13101/");
    EXPECT_TRUE(changed);
    const std::string current = site.ForecastPrefix + "3/16/4410/13101/";
    // The previous call left changed true, so the function must set it to false itself when it
    // rewrites nothing.
    EXPECT_EQ(ConvertOldWeatherURL(current, site, changed), current);
    EXPECT_FALSE(changed);
}

TEST(WeatherSite, OldAddressIsRewrittenOnceWhenTheNewPrefixExtendsTheOld)
{
    TWeatherSite site;
    site.OldForecastPrefix = "https://w.example/forecast/";
    site.ForecastPrefix = "https://w-new.example/forecast/forecast/";
    const std::string page = "3/16/4410/13101/";
    bool changed = false;
    const std::string once = ConvertOldWeatherURL(site.OldForecastPrefix + page, site, changed);
    EXPECT_EQ(once, site.ForecastPrefix + page);
    EXPECT_TRUE(changed);
    // Every later start reads the rewritten address back.
    site.OldForecastPrefix = "https://w-new.example/forecast/";
    // This address now starts with both prefixes. Replacing the old one again would give
    // forecast/forecast/forecast/, one segment longer at each start, so the new prefix has to be
    // recognised first.
    const std::string stored = site.ForecastPrefix + page;
    EXPECT_EQ(ConvertOldWeatherURL(stored, site, changed), stored);
    EXPECT_FALSE(changed);
    // The old prefix only counts at the start of the address.
    const std::string elsewhere = "https://other.example/?u=" + site.OldForecastPrefix + page;
    EXPECT_EQ(ConvertOldWeatherURL(elsewhere, site, changed), elsewhere);
    EXPECT_FALSE(changed);
}

TEST(WeatherSiteAddress, ForecastPageWhenEnteredElseTheTopPage)
{
    const TWeatherSite site;
    const std::string page = site.ForecastPrefix + "3/16/4410/13101/";
    // The field's own text is opened, not the address derived from it.
    EXPECT_EQ(WeatherSiteAddress(page + "index.html\n", site), page + "index.html");
    EXPECT_EQ(WeatherSiteAddress("", site), site.TopAddress);
    EXPECT_EQ(WeatherSiteAddress("https://elsewhere.example/forecast/3/16/4410/13101/", site), site.TopAddress);
}

} // namespace
} // namespace veltra
