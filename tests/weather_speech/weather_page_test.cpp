#include "weather_speech/weather_page.h"

#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <string>

namespace veltra {
namespace {

std::string Page(const std::string &name)
{
    std::string body;
    EXPECT_EQ(ReadFileBounded(std::string(VELTRA_WEATHER_PAGES_DIR) + "/" + name, body), TReadStatus::Ok) << name;
    return body;
}

std::string Replaced(std::string s, const std::string &from, const std::string &to)
{
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

const TDateTime k5March = EncodeDate(2025, 3, 5);

TEST(WeatherPage, FullPageGivesTenDaysFromToday)
{
    const TWeatherPage page = ParseWeatherPage(Page("full.html"), k5March + 0.5);
    ASSERT_TRUE(page.DateFound);
    EXPECT_EQ(page.FirstDate, k5March);
    EXPECT_EQ(page.PlaceName, "東京都千代田区");
    const std::array<std::string, 10> texts = {
        "晴のち曇 25°C/15°C", "雨 12°C/-2°C",       "晴時々曇 20°C/10°C", "晴一時雨 21°C/11°C", "曇 22°C/12°C",
        "曇時々晴 23°C/13°C", "曇一時雨 24°C/14°C", "雨 25°C/15°C",       "雨のち曇 26°C/16°C", "雪 2°C/-5°C",
    };
    EXPECT_EQ(page.Texts, texts);
    EXPECT_EQ(page.IconAddresses[0], "https://icons.example/large/100.png");
    EXPECT_EQ(page.IconAddresses[1], "https://icons.example/large/300.png");
    EXPECT_EQ(page.IconAddresses[2], "/small/101.png");
    EXPECT_EQ(page.IconAddresses[9], "/small/400.png");
}

TEST(WeatherPage, FirstDayNearToday)
{
    const std::string full = Page("full.html");
    const std::string newYear = Replaced(full, "03月05日", "12月31日");
    const struct {
        const char *name;
        std::string body;
        TDateTime now;
        bool found;
        TDateTime first;
    } cases[] = {
        // Shortly after midnight the site still leads with yesterday: day 0
        // is yesterday without text and the second section is today's.
        {"after midnight", full, k5March + 1 + 0.01, true, k5March},
        {"new year", newYear, EncodeDate(2026, 1, 1) + 0.01, true, EncodeDate(2025, 12, 31)},
        {"two days old", full, k5March + 2, false, 0},
        {"tomorrow's page", full, k5March - 1, false, 0},
        {"no such date", Replaced(full, "03月05日", "02月30日"), EncodeDate(2025, 3, 2), false, 0},
        {"blank-padded", Replaced(full, "03月05日", " 3月 5日"), k5March, true, k5March},
        {"no digits", Replaced(full, "03月05日", "三月五日"), k5March, false, 0},
    };
    for (const auto &c : cases) {
        const TWeatherPage page = ParseWeatherPage(c.body, c.now);
        EXPECT_EQ(page.DateFound, c.found) << c.name;
        if (!c.found) {
            EXPECT_EQ(page.Texts, (std::array<std::string, 10>{})) << c.name;
            continue;
        }
        EXPECT_EQ(page.FirstDate, c.first) << c.name;
        if (c.first < std::floor(c.now)) {
            EXPECT_EQ(page.Texts[0], "") << c.name;
            EXPECT_EQ(page.IconAddresses[0], "") << c.name;
            EXPECT_EQ(page.Texts[1], "雨 12°C/-2°C") << c.name;
        }
    }
}

TEST(WeatherPage, BrokenOrShortPagesLoseOnlyTheirDays)
{
    const TWeatherPage fewer = ParseWeatherPage(Page("fewer_days.html"), k5March);
    ASSERT_TRUE(fewer.DateFound);
    EXPECT_EQ(fewer.Texts[0], "晴のち曇 25°C/15°C");
    EXPECT_EQ(fewer.Texts[1], "雨 12°C/-2°C");
    EXPECT_EQ(fewer.Texts[2].rfind("晴時々曇", 0), 0u);
    EXPECT_EQ(fewer.Texts[5].rfind("曇時々晴", 0), 0u);
    for (int i = 6; i < 10; ++i) {
        EXPECT_EQ(fewer.Texts[i], "") << i;
        EXPECT_EQ(fewer.IconAddresses[i], "") << i;
    }

    // The heading still gives the date, but the blocks moved: no text, no icon.
    const TWeatherPage moved = ParseWeatherPage(Page("moved_markers.html"), k5March);
    EXPECT_TRUE(moved.DateFound);
    EXPECT_EQ(moved.IconAddresses, (std::array<std::string, 10>{}));
    EXPECT_EQ(moved.Texts[0], " 25°C/15°C");
    EXPECT_EQ(moved.Texts[2], "");

    // Japanese markers cannot match bytes in another encoding.
    const TWeatherPage sjis = ParseWeatherPage(Page("shift_jis.html"), k5March);
    EXPECT_TRUE(sjis.HasLines);
    EXPECT_FALSE(sjis.DateFound);
    EXPECT_EQ(sjis.PlaceName, "");

    const TWeatherPage empty = ParseWeatherPage("", k5March);
    EXPECT_FALSE(empty.HasLines);
    EXPECT_FALSE(empty.DateFound);
}

TEST(WeatherPage, TextsOutsideTheirWindowsAreLeftOut)
{
    std::string body = Page("full.html");
    // Temperatures longer than ten characters are not added; the words stay.
    body = Replaced(body, "<span class=\"value\">25</span>", "<span class=\"value\">25.0000000000</span>");
    body = Replaced(body, "<p class=\"high-temp\">20</p>", "<p class=\"high-temp\">twenty degrees</p>");
    // An icon address running past a hundred characters is not an icon.
    body = Replaced(body, "/small/102.png", "/small/" + std::string(120, 'x') + ".png");
    const TWeatherPage page = ParseWeatherPage(body, k5March);
    EXPECT_EQ(page.Texts[0], "晴のち曇15°C");
    EXPECT_EQ(page.Texts[2], "晴時々曇10°C");
    EXPECT_EQ(page.IconAddresses[3], "");
    EXPECT_EQ(page.IconAddresses[4], "/small/200.png");
}

TEST(WeatherPage, BytesThatAreNotUtf8BecomeReplacementCharacters)
{
    // From the fuzzer: the words of a day in bytes that are not UTF-8. Each
    // bad byte is one U+FFFD of three bytes, so the text outgrows the page.
    std::string body = Page("full.html");
    const std::string bad = "\xe9" + std::string(120, '\xf6');
    body = Replaced(body, "<p class=\"weather-telop\">晴のち曇</p>",
                    "<p class=\"weather-telop\">" + bad.substr(0, 90) + "</p>");
    body = Replaced(body, "<p class=\"weather-telop\">雨</p>", "<p class=\"weather-telop\">" + bad + "</p>");
    const TWeatherPage page = ParseWeatherPage(body, k5March);
    ASSERT_TRUE(page.DateFound);
    std::string replaced;
    for (int i = 0; i < 90; ++i)
        replaced += "\uFFFD";
    EXPECT_EQ(page.Texts[0], replaced + " 25°C/15°C");
    // Past a hundred characters the words are left out, as any long words are.
    EXPECT_EQ(page.Texts[1], " 12°C/-2°C");
}

TEST(WeatherPage, HugeLinesAreReadWithoutTrouble)
{
    // A page of one enormous line and one of many: both give an answer quickly.
    const std::string oneLine(4 * 1024 * 1024, 'a');
    EXPECT_FALSE(ParseWeatherPage(oneLine + "<title>x", k5March).DateFound);
    std::string many;
    for (int i = 0; i < 50000; ++i)
        many += "<div class=\"weather-icon\">\n";
    const TWeatherPage page = ParseWeatherPage(many + Page("full.html"), k5March);
    EXPECT_TRUE(page.DateFound);
    EXPECT_EQ(page.Texts[9], "雪 2°C/-5°C");
}

} // namespace
} // namespace veltra
