/*
 * Builds the texts of a calendar day's popup and works out where it goes, with plain functions
 * that keep no state between calls. PopupTitle and PopupDescription drop an empty part together
 * with the blank or line break it would need. PopupEventsText passes its fields through TrimText,
 * so a place of blanks alone counts as none. PopupCellRect yields grid coordinates, the form
 * PlacePopup takes as its Cell before turning them into a screen position.
 */
#include "schedules/day_popup_text.h"
#include "platform/utf8.h"

#include "schedules/schedule_text.h"

#include <cmath>
#include <cstdio>

namespace veltra {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kSeparator = "-----------------";

int RoundHalfEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

std::string TrimText(std::string_view text)
{
    // The bounds close in on the kept range [b, e) and meet on a text of blanks alone, giving an
    // empty string. The cast matters where char is signed: UTF-8 bytes from 0x80 up would be
    // negative and be cut off as blanks.
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    return std::string(text.substr(b, e - b));
}

std::string PopupTitle(int month, int day, const std::string &holiday, const std::string &rokuyo,
                       const std::string &sekki)
{
    std::string t = std::to_string(month) + "/" + std::to_string(day);
    if (!holiday.empty())
        t += " " + holiday;
    t += " " + rokuyo;
    if (!sekki.empty())
        t += " " + sekki;
    return t;
}

std::string PopupDescription(const std::string &weather, const std::string &yearly, const std::string &dated)
{
    std::string schedules = yearly;
    if (!yearly.empty() && !dated.empty())
        schedules += kCrLf;
    schedules += dated;
    if (weather.empty())
        return schedules;
    if (schedules.empty())
        return weather;
    return weather + std::string(kCrLf) + std::string(kSeparator) + std::string(kCrLf) + schedules;
}

std::string PopupEventsText(const std::vector<TEventOccurrence> &events, TDateTime day)
{
    // A description is for reading in the editor; the popup gives its start.
    constexpr std::size_t kDescriptionLines = 3;
    // A day fraction becomes minutes: 0.4375 * 1440 = 630, shown as 10:30. The modulo turns a time
    // that rounds up to 1440 into 00:00 instead of 24:00.
    const auto clock = [](TDateTime t) {
        const int minutes = static_cast<int>(std::lround((t - std::floor(t)) * 1440)) % 1440;
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
        return std::string(text);
    };
    std::string out;
    for (const TEventOccurrence &o : events) {
        if (!out.empty())
            out += kCrLf;
        // Needs day to be a whole number. An event that began earlier shows no time at all.
        const bool startsToday = std::floor(o.Start) == day;
        // With day 100, an end of 101.0 gives 101 - 1 = 100 and prints 00:00; an end of 101.25
        // gives 101 and leaves the dash open.
        if (!o.AllDay && startsToday) {
            out += clock(o.Start) + "-";
            // The end is exclusive: an event ending at midnight ends today.
            if (o.End > o.Start && std::ceil(o.End) - 1 <= day)
                out += clock(o.End);
            out += " ";
        }
        out += TrimText(o.Summary);
        if (const std::string place = TrimText(o.Location); !place.empty())
            out += "（" + place + "）";
        const std::vector<std::string> lines = TextToLines(TrimText(o.Description));
        for (std::size_t i = 0; i < lines.size() && i < kDescriptionLines; ++i)
            out += std::string(kCrLf) + "  " + lines[i];
        if (lines.size() > kDescriptionLines)
            out += std::string(kCrLf) + "  …";
    }
    return out;
}

std::vector<std::string> BracketedAddresses(std::string_view text)
{
    const std::string lower = AsciiLower(text);
    std::vector<std::string> out;
    for (const std::string &line : TextToLines(lower)) {
        std::size_t p = 0;
        for (;;) {
            const auto open = line.find("[http", p);
            if (open == std::string::npos)
                break;
            const auto close = line.find(']', open);
            if (close == std::string::npos)
                break;
            out.push_back(line.substr(open + 1, close - open - 1));
            // Searching on from the closing bracket finds further addresses on the same line.
            p = close;
        }
    }
    return out;
}

TPopupRect PopupCellRect(int gridWidth, int gridHeight, int column, int row)
{
    // A width of 500 gives 71.43, so 71, and column 3 starts at 213. Multiplying the rounded size
    // keeps the cells equal and adjoining.
    const int w = RoundHalfEven(gridWidth / 7.0);
    const int h = RoundHalfEven(gridHeight / 7.0);
    return {w * column, h * row, w, h};
}

void PlacePopup(const TPopupPlaceInput &in, int &left, int &top)
{
    left = in.GridLeft + in.Cell.Left + in.Cell.Width / 2;
    // The pointer is measured from its own screen's top, which need not be 0.
    if (in.PointerY - in.Screen.Top > in.Screen.Height / 2)
        top = in.GridTop + in.Cell.Top - in.Height;
    else
        top = in.GridTop + in.Cell.Bottom();
    if (left < in.WorkArea.Left)
        left = in.WorkArea.Left;
    if (top < in.WorkArea.Top)
        top = in.WorkArea.Top;
    // These checks come last, so right and bottom win when the popup is larger than the work area.
    if (left + in.Width > in.WorkArea.Right())
        left = in.WorkArea.Right() - in.Width;
    if (top + in.Height > in.WorkArea.Bottom())
        top = in.WorkArea.Bottom() - in.Height;
}

} // namespace veltra
