/*
 * Reads a forecast web page by looking for fixed pieces of markup line by line, without parsing
 * the HTML as a tree. ParseWeatherPage splits the text into wide lines, and TParser walks down
 * them with a line index q that only moves forward. The order of the steps therefore follows the
 * order of the page: first day, second day, then a row of weather cells and a row of temperatures
 * for the other eight days. A part that is not found leaves its day's text or icon empty, but
 * without a recognised first date no day is filled at all.
 */
#include "weather_speech/weather_page.h"

#include "weather_speech/wide_text.h"

#include <cmath>
#include <optional>
#include <vector>

namespace veltra {

namespace {

using TLines = std::vector<std::u32string>;
constexpr auto npos = std::u32string::npos;

// The markers are compared character by character, so a difference in spacing, quotes or attribute
// order means not found.
const std::u32string kTitleStart = U"<title>";
const std::u32string kTitleEnd = U"の今日明日の天気";
const std::u32string kFirstDaySection = U"<section class=\"today-weather\">";
const std::u32string kDayHeading = U"<h3 class=\"left-style\">";
const std::u32string kSecondDaySection = U"<section class=\"tomorrow-weather\">";
const std::u32string kIconBlock = U"<div class=\"weather-icon\">";
const std::u32string kIconSource = U"img src=\"";
const std::u32string kPictureEnd = U".png";
const std::u32string kWeatherWords = U"<p class=\"weather-telop\">";
const std::u32string kParagraphEnd = U"</p>";
const std::u32string kHighestHeading = U"<dt class=\"high-temp sumarry\">最高";
const std::u32string kLowestHeading = U"<dt class=\"low-temp sumarry\">最低";
const std::u32string kValue = U"<span class=\"value\">";
const std::u32string kValueEnd = U"</span>";
const std::u32string kWeatherRow = U"class=\"ships-info\">天気";
const std::u32string kTemperatureRow = U"class=\"ships-info\">気温";
const std::u32string kRowIcon = U"<img src=\"";
const std::u32string kRowWords = U"alt=\"";
const std::u32string kRowHighest = U"class=\"high-temp\">";
const std::u32string kRowLowest = U"class=\"low-temp\">";

// The first line in [from, from + count) holding `marker`.
std::optional<std::size_t> FindLine(const TLines &lines, std::size_t from, std::size_t count,
                                    const std::u32string &marker)
{
    // Comparing i - from with count avoids the overflow that from + count could have with a large
    // count.
    for (std::size_t i = from; i < lines.size() && i - from < count; ++i) {
        if (lines[i].find(marker) != npos)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> FindLine(const TLines &lines, std::size_t from, const std::u32string &marker)
{
    return FindLine(lines, from, lines.size(), marker);
}

// The text from `start` up to the first `end` that begins 1 to `limit`
// characters after `start`; `withEnd` keeps the end marker in the result.
std::optional<std::u32string> TextUpTo(const std::u32string &line, std::size_t start, const std::u32string &end,
                                       std::size_t limit, bool withEnd = false)
{
    // The search starts one character late, so an empty text is never returned. From the start of
    // "12</span>" the end is found at 2 and the result is "12"; the limit counts characters
    // without the end marker.
    const std::size_t at = line.find(end, start + 1);
    if (at == npos || at - start > limit)
        return std::nullopt;
    return line.substr(start, at - start + (withEnd ? end.size() : 0));
}

// Whole number of two characters; a leading blank is allowed.
std::optional<int> TwoDigitNumber(const std::u32string &line, std::size_t end)
{
    // `end` is the position just after the number, so two characters must precede it. For " 3月"
    // with end 2 the blank counts as 0 and the result is 3; a single digit right after a tag's ">"
    // is refused.
    if (end < 2)
        return std::nullopt;
    char32_t a = line[end - 2];
    const char32_t b = line[end - 1];
    if (b < U'0' || b > U'9')
        return std::nullopt;
    if (a == U' ' || a == U'\u3000')
        a = U'0';
    if (a < U'0' || a > U'9')
        return std::nullopt;
    return static_cast<int>((a - U'0') * 10 + (b - U'0'));
}

class TParser {
public:
    // The page is held by reference and must outlive the parser.
    TParser(TLines lines, TWeatherPage &page) : L(std::move(lines)), P(page) {}

    void Run(TDateTime today)
    {
        PlaceName();
        const auto first = FindLine(L, 0, kFirstDaySection);
        if (!first)
            return;
        std::size_t q = *first;
        bool startsToday = false;
        if (!FirstDate(q, today, startsToday))
            return;
        P.DateFound = true;
        // FirstDate accepts only today or yesterday, so a false startsToday means yesterday here.
        P.FirstDate = startsToday ? today : today - 1;
        // When the page still begins with yesterday, that day is left empty. The second section
        // then describes today and still belongs to index 1.
        if (startsToday)
            Section(0, q);
        if (const auto second = FindLine(L, q + 1, kSecondDaySection)) {
            q = *second;
            Section(1, q);
        }
        if (const auto row = FindLine(L, q + 1, kWeatherRow)) {
            q = *row;
            for (int n = 2; n <= 9; ++n, ++q) {
                // A page cut short leaves the remaining days empty.
                if (q < L.size())
                    WeatherRow(n, L[q]);
            }
        }
        if (const auto row = FindLine(L, q + 1, kTemperatureRow)) {
            q = *row;
            for (int n = 2; n <= 9; ++n, ++q) {
                if (q < L.size())
                    TemperatureRow(n, L[q]);
            }
        }
        // The results reach the page only here, so the early returns above leave its texts and
        // icon addresses as they were.
        for (std::size_t i = 0; i < 10; ++i) {
            P.Texts[i] = WideToUtf8(Texts[i]);
            P.IconAddresses[i] = WideToUtf8(Icons[i]);
        }
    }

private:
    void PlaceName()
    {
        const auto line = FindLine(L, 0, kTitleStart);
        if (!line)
            return;
        const std::u32string &s = L[*line];
        const std::size_t start = s.find(kTitleStart) + kTitleStart.size();
        // The name must end on the title's own line; otherwise the place name stays unset.
        const std::size_t end = s.find(kTitleEnd, start);
        if (end != npos)
            P.PlaceName = WideToUtf8(s.substr(start, end - start));
    }

    bool FirstDate(std::size_t q, TDateTime today, bool &startsToday) const
    {
        // The date heading is expected on the line directly after the section's opening tag.
        if (q + 1 >= L.size())
            return false;
        const std::u32string &s = L[q + 1];
        const std::size_t heading = s.find(kDayHeading);
        if (heading == npos)
            return false;
        // The distances keep a 月 or 日 further along the line from being taken for the date: at
        // most 100 characters from the heading's start to the month sign, and 11 from there to the
        // day sign.
        const std::size_t monthAt = s.find(U'月', heading + kDayHeading.size());
        if (monthAt == npos || monthAt > heading + 100)
            return false;
        const std::size_t dayAt = s.find(U'日', monthAt + 1);
        if (dayAt == npos || dayAt > monthAt + 11)
            return false;
        const auto month = TwoDigitNumber(s, monthAt);
        const auto day = TwoDigitNumber(s, dayAt);
        if (!month || !day)
            return false;
        // The page gives no year, so today's year is tried first.
        int y, m, d;
        DecodeDate(today, y, m, d);
        TDateTime date = 0;
        if (TryEncodeDate(y, *month, *day, date) && date == std::floor(today)) {
            startsToday = true;
            return true;
        }
        const TDateTime yesterday = std::floor(today) - 1;
        // Just after New Year the page's first day is 31 December of the old year.
        for (int year : {y, y - 1}) {
            if (TryEncodeDate(year, *month, *day, date) && date == yesterday) {
                startsToday = false;
                return true;
            }
        }
        return false;
    }

    // Each piece is searched within a few lines of the last one found, so that a missing piece is
    // not replaced by one from a later section. q is left at the last line matched for the caller
    // to go on from.
    void Section(int n, std::size_t &q)
    {
        if (const auto block = FindLine(L, q + 1, 20, kIconBlock)) {
            q = *block;
            // The search begins on the block's own line, since the image may stand on it.
            if (const auto src = FindLine(L, q, 11, kIconSource)) {
                q = *src;
                const std::u32string &s = L[q];
                const std::size_t start = s.find(kIconSource) + kIconSource.size();
                if (const auto icon = TextUpTo(s, start, kPictureEnd, 100, true))
                    Icons[n] = *icon;
            }
        }
        if (const auto words = FindLine(L, q + 1, 5, kWeatherWords)) {
            q = *words;
            const std::u32string &s = L[q];
            const std::size_t start = s.find(kWeatherWords) + kWeatherWords.size();
            if (const auto text = TextUpTo(s, start, kParagraphEnd, 100))
                Texts[n] = *text;
        }
        // The highest value brings the blank and the slash, the lowest follows directly: 晴れ with
        // 12 and 3 becomes "晴れ 12°C/3°C".
        if (const auto value = Temperature(q, 20, kHighestHeading))
            Texts[n] += U" " + *value + U"°C/";
        if (const auto value = Temperature(q, 10, kLowestHeading))
            Texts[n] += *value + U"°C";
    }

    // A heading whose next line holds the value; moves q to the heading.
    std::optional<std::u32string> Temperature(std::size_t &q, std::size_t within, const std::u32string &heading)
    {
        for (std::size_t i = q + 1; i < L.size() && i - (q + 1) < within; ++i) {
            // A heading without a value on the next line is passed over and the search goes on
            // within the window.
            if (L[i].find(heading) == npos || i + 1 >= L.size())
                continue;
            const std::u32string &next = L[i + 1];
            const std::size_t value = next.find(kValue);
            if (value == npos)
                continue;
            // q moves once a value tag is found, even if TextUpTo then refuses the value as longer
            // than 10 characters.
            q = i;
            return TextUpTo(next, value + kValue.size(), kValueEnd, 10);
        }
        return std::nullopt;
    }

    void WeatherRow(int n, const std::u32string &s)
    {
        if (const std::size_t icon = s.find(kRowIcon); icon != npos) {
            if (const auto text = TextUpTo(s, icon + kRowIcon.size(), kPictureEnd, 100, true))
                Icons[n] = *text;
        }
        // This assigns the text while TemperatureRow appends to it, so the weather row has to be
        // read first.
        if (const std::size_t words = s.find(kRowWords); words != npos) {
            if (const auto text = TextUpTo(s, words + kRowWords.size(), U"\"", 20))
                Texts[n] = *text;
        }
    }

    void TemperatureRow(int n, const std::u32string &s)
    {
        if (const std::size_t high = s.find(kRowHighest); high != npos) {
            if (const auto text = TextUpTo(s, high + kRowHighest.size(), kParagraphEnd, 10))
                Texts[n] += U" " + *text + U"°C/";
        }
        if (const std::size_t low = s.find(kRowLowest); low != npos) {
            if (const auto text = TextUpTo(s, low + kRowLowest.size(), kParagraphEnd, 10))
                Texts[n] += *text + U"°C";
        }
    }

    TLines L;
    TWeatherPage &P;
    // Kept as wide text until the end of Run, so the length limits count characters and not UTF-8
    // bytes.
    std::array<std::u32string, 10> Texts;
    std::array<std::u32string, 10> Icons;
};

} // namespace

TWeatherPage ParseWeatherPage(std::string_view body, TDateTime today)
{
    TWeatherPage page;
    TLines lines = SplitWideLines(Utf8ToWide(body));
    // Tells an empty answer from a page that has text but no recognisable date, which DateFound
    // reports.
    page.HasLines = !lines.empty();
    // The time of day is cut off so that dates compare as whole days: 45000.75 becomes 45000.
    if (page.HasLines)
        TParser(std::move(lines), page).Run(std::floor(today));
    return page;
}

} // namespace veltra
