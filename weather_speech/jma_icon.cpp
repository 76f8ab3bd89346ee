/*
 * Draws the picture for a weather code by way of its Japanese text. JmaIconSvg gets the text from
 * JmaWeatherText, PartsOf scans it for sky words and for the words that relate them, and Draw and
 * Bolt append SVG shapes to one string. How the parts relate picks the layout: one centred part,
 * two equal ones with an arrow, or a large one with a small one over its corner. Later shapes
 * paint over earlier ones, so the order of appending matters.
 */
#include "weather_speech/jma_icon.h"

#include "weather_speech/jma_forecast.h"

#include <cstdio>
#include <optional>
#include <string_view>

namespace veltra {

namespace {

enum class TSky { Sun, Cloud, Rain, Snow };

// Change has a meaning only when Second is set; Thunder is independent of both.
struct TParts {
    TSky First = TSky::Sun;
    std::optional<TSky> Second;
    bool Change = false;  // the second follows the first
    bool Thunder = false; // a bolt over the picture
};

// Compares UTF-8 bytes at `at`, which must not lie beyond the end of the text, or substr throws.
// `length` is written only on a match. Fog counts as cloud and sleet as snow.
std::optional<TSky> SkyAt(std::string_view text, std::size_t at, std::size_t &length)
{
    struct TWord {
        std::string_view Word;
        TSky Sky;
    };
    static constexpr TWord kWords[] = {
        {"晴", TSky::Sun},  {"曇", TSky::Cloud}, {"霧", TSky::Cloud},
        {"雨", TSky::Rain}, {"雪", TSky::Snow},  {"みぞれ", TSky::Snow},
    };
    for (const TWord &w : kWords) {
        if (text.substr(at, w.Word.size()) == w.Word) {
            length = w.Word.size();
            return w.Sky;
        }
    }
    return std::nullopt;
}

// For "晴時々曇", 晴 at byte 0 becomes First, the six bytes of 時々 are stepped over, and 曇 at byte 9
// becomes Second. No change word is found, so Change stays false.
TParts PartsOf(std::string_view text)
{
    TParts parts;
    bool first = true;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        const std::optional<TSky> sky = SkyAt(text, at, length);
        if (!sky) {
            // Stepping by single bytes is enough: a continuation byte in UTF-8 never equals the
            // lead byte that begins a sky word.
            ++at;
            continue;
        }
        if (first) {
            parts.First = *sky;
            first = false;
        } else if (*sky != parts.First && !parts.Second) {
            // A repeat of the first sky is passed over, and once Second is set a third sky is
            // ignored.
            parts.Second = sky;
            // The words before the second part tell a change from a spell.
            const std::string_view before = text.substr(0, at);
            // から counts on either side of the second word, 後 and 夜は only before it.
            parts.Change =
                before.find("後") != std::string_view::npos || text.substr(at).find("から") != std::string_view::npos ||
                before.find("から") != std::string_view::npos || before.find("夜は") != std::string_view::npos;
        }
        at += length;
    }
    parts.Thunder = text.find("雷") != std::string_view::npos;
    return parts;
}

// Each value is passed as a double, so the format may hold only floating-point conversions, one
// for each value. Text beyond 255 characters is cut.
template <class... T> std::string Format(const char *format, T... values)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, static_cast<double>(values)...);
    return buffer;
}

// One part in the square at (x, y) of side s.
std::string Draw(TSky sky, double x, double y, double s)
{
    const double cx = x + s / 2, cy = y + s / 2;
    std::string out;
    switch (sky) {
    case TSky::Sun:
        for (int i = 0; i < 8; ++i) {
            // Eight directions, 45 degrees apart. With s = 30 the rays run from 9 to 13.8 units
            // off the centre, clear of the disc of radius 7.2.
            static constexpr double kCos[] = {1, 0.7071, 0, -0.7071, -1, -0.7071, 0, 0.7071};
            static constexpr double kSin[] = {0, 0.7071, 1, 0.7071, 0, -0.7071, -1, -0.7071};
            out += Format("<line x1='%.2f' y1='%.2f' x2='%.2f' y2='%.2f' stroke='#ff8c00' stroke-width='1.5'/>",
                          cx + kCos[i] * s * 0.30, cy + kSin[i] * s * 0.30, cx + kCos[i] * s * 0.46,
                          cy + kSin[i] * s * 0.46);
        }
        out += Format("<circle cx='%.2f' cy='%.2f' r='%.2f' fill='#ff8c00'/>", cx, cy, s * 0.24);
        break;
    case TSky::Cloud:
        out += "<g fill='#a0a0a0' stroke='#6e6e6e' stroke-width='0.8'>";
        out += Format("<ellipse cx='%.2f' cy='%.2f' rx='%.2f' ry='%.2f'/>", cx, cy + s * 0.10, s * 0.44, s * 0.22);
        out += Format("<circle cx='%.2f' cy='%.2f' r='%.2f'/>", cx - s * 0.12, cy - s * 0.02, s * 0.20);
        out += Format("<circle cx='%.2f' cy='%.2f' r='%.2f'/>", cx + s * 0.12, cy - s * 0.08, s * 0.24);
        out += "</g>";
        break;
    // The ends of the canopy are 0.84 s apart, twice its horizontal radius, so the arc is exactly
    // half an ellipse; sweep flag 1 picks the upper half.
    case TSky::Rain:
        // An umbrella: the canopy, its shaft and the hook.
        out += Format("<path d='M %.2f %.2f A %.2f %.2f 0 0 1 %.2f %.2f Z' fill='#1e64dc'/>", x + s * 0.08, cy,
                      s * 0.42, s * 0.38, x + s * 0.92, cy);
        out += Format("<path d='M %.2f %.2f L %.2f %.2f L %.2f %.2f' fill='none' stroke='#1e64dc' "
                      "stroke-width='1.5'/>",
                      cx, cy, cx, y + s * 0.86, cx - s * 0.16, y + s * 0.86);
        break;
    case TSky::Snow:
        // Three strokes of nearly equal length cross at the centre about 60 degrees apart.
        out += "<g stroke='#3c78dc' stroke-width='1.6' stroke-linecap='round'>";
        out += Format("<line x1='%.2f' y1='%.2f' x2='%.2f' y2='%.2f'/>", cx, y + s * 0.08, cx, y + s * 0.92);
        out += Format("<line x1='%.2f' y1='%.2f' x2='%.2f' y2='%.2f'/>", x + s * 0.13, cy - s * 0.21, x + s * 0.87,
                      cy + s * 0.21);
        out += Format("<line x1='%.2f' y1='%.2f' x2='%.2f' y2='%.2f'/>", x + s * 0.13, cy + s * 0.21, x + s * 0.87,
                      cy - s * 0.21);
        out += "</g>";
        // Comes last so that it covers the crossing.
        out += Format("<circle cx='%.2f' cy='%.2f' r='%.2f' fill='#ffffff' stroke='#3c78dc'/>", cx, cy, s * 0.12);
        break;
    }
    return out;
}

// The outline has a fixed size: `s` only moves it to the right. Bolt(34, 0, 6) starts at (40, 0)
// and covers x 36 to 43, y 0 to 13.
std::string Bolt(double x, double y, double s)
{
    return Format("<path d='M %.2f %.2f l -4 7 h 3 l -2 6 l 6 -8 h -3 l 2 -5 z' fill='#f0c800' stroke='#a08000' "
                  "stroke-width='0.5'/>",
                  x + s, y);
}

} // namespace

std::string JmaIconSvg(int code)
{
    const std::string text = JmaWeatherText(code);
    if (text.empty())
        return {};
    const TParts parts = PartsOf(text);
    std::string body;
    if (!parts.Second) {
        // (47 - 30) / 2 = 8.5 centres the square in the width.
        body = Draw(parts.First, (kJmaIconWidth - kJmaIconHeight) / 2.0, 0, kJmaIconHeight);
    } else if (parts.Change) {
        // Two squares of 21 at x = 0 and x = 26 fill the width of 47; the arrow takes the gap of 5
        // between them.
        body = Draw(parts.First, 0, 4, 21);
        body += "<path d='M 21 15 l 5 0 m -2 -2.5 l 2.5 2.5 l -2.5 2.5' fill='none' stroke='#505050' "
                "stroke-width='1.2'/>";
        body += Draw(*parts.Second, 26, 4, 21);
    } else {
        // The large square ends at x = 32 and the small one starts at 27, so they overlap and the
        // second part lies on top.
        body = Draw(parts.First, 4, 0, 28);
        body += Draw(*parts.Second, 27, 11, 19);
    }
    if (parts.Thunder)
        body += Bolt(34, 0, 6);
    // The size is written out here, and the layouts above are fitted to it; a change to
    // kJmaIconWidth or kJmaIconHeight has to be made in these places too.
    return "<svg xmlns='http://www.w3.org/2000/svg' width='47' height='30' viewBox='0 0 47 30'>" + body + "</svg>";
}

} // namespace veltra
