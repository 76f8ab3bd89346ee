/*
 * Maps the days of one month onto a seven-column grid and back, and works out the holiday flag,
 * text, mark shapes and fill colour of single cells. Both directions of the mapping rest on one
 * stored offset, which is recomputed whenever the date or the first weekday changes. The free
 * functions keep no state: they work from their arguments alone, so a caller gathers the day's
 * data first and passes it in.
 */
#include "calendar_window/month_grid_model.h"

#include <algorithm>

namespace veltra {

TMonthGridModel::TMonthGridModel()
{
    Recompute();
}

void TMonthGridModel::SetDate(TDateTime date)
{
    FDate = std::floor(date);
    DecodeDate(FDate, FYear, FMonth, FDay);
    Recompute();
}

bool TMonthGridModel::SetStartOfWeek(int startOfWeek)
{
    // Wraps any integer into 0-6, negatives included: -1 becomes 6.
    startOfWeek = ((startOfWeek % 7) + 7) % 7;
    if (startOfWeek == FStartOfWeek)
        return false;
    FStartOfWeek = startOfWeek;
    Recompute();
    return true;
}

void TMonthGridModel::Recompute()
{
    const int first = DayOfWeek(EncodeDate(FYear, FMonth, 1)) - 1;
    const int k = ((first - FStartOfWeek) % 7 + 7) % 7;
    // With the 1st on a Wednesday (3) and weeks starting on Monday (1), k is 2 and the offset -1,
    // so row 1 runs -1, 0, 1 and the 1st lands in column 2.
    FMonthOffset = 1 - k;
}

int TMonthGridModel::DayAt(int column, int row) const
{
    if (column < 0 || column >= kGridColumns || row < 1 || row >= kGridRows)
        return 0;
    const int d = FMonthOffset + column + (row - 1) * 7;
    return d >= 1 && d <= DaysInMonth(FYear, FMonth) ? d : 0;
}

bool TMonthGridModel::CellOfDay(int day, int &column, int &row) const
{
    if (day < 1 || day > DaysInMonth(FYear, FMonth))
        return false;
    // Inverse of DayAt: with k = 2, day 15 gives 16, hence column 2, row 3.
    const int k = 1 - FMonthOffset;
    column = (day - 1 + k) % 7;
    row = (day - 1 + k) / 7 + 1;
    return true;
}

bool IsCellHoliday(const TWeekSettings &week, int weekday, int day, bool nationalHoliday, bool personalHoliday)
{
    if (weekday >= 0 && weekday < 7 && week.HolidayAll[weekday])
        return true;
    if (day >= 1) {
        // Counts occurrences of the weekday, not grid rows: days 1-7 give 0, day 15 gives 2, days
        // 29-31 give 4.
        const int weekOfMonth = (day - 1) / 7;
        if (week.HolidayPartOf[weekday] && weekOfMonth < 5 && week.HolidayNumberOf[weekOfMonth])
            return true;
        if (nationalHoliday || personalHoliday)
            return true;
    }
    return false;
}

namespace {

bool IsTrimmed(char c)
{
    // Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative, and Japanese
    // text would be trimmed away.
    return static_cast<unsigned char>(c) <= 0x20;
}

} // namespace

std::string ComposeCellText(bool holiday, const std::string &holidayName, const std::string &scheduleText,
                            const std::string &sekki)
{
    std::string text = holiday ? holidayName + " " + scheduleText + " " + sekki : scheduleText + " " + sekki;
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsTrimmed(text[begin]))
        ++begin;
    while (end > begin && IsTrimmed(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

TRect MarkRect(const TRect &cell, int textWidth, int textHeight)
{
    TRect r;
    // Three pixels spare on each side: a 14-pixel text in a 40-pixel cell gives a frame 20 wide,
    // starting 10 in.
    r.Left = cell.Left + (cell.Width - textWidth) / 2 - 3;
    r.Top = cell.Top;
    r.Width = std::min(textWidth + 6, cell.Width - 2);
    r.Height = std::min(textHeight, cell.Height - 2);
    return r;
}

std::vector<std::vector<TPoint>> MarkPolylines(int mark, const TRect &f)
{
    const int l = f.Left, t = f.Top, r = f.Right(), b = f.Bottom();
    switch (mark) {
    case 2:
        return {{{l, t}, {l, b}, {r, b}, {r, t}, {l, t}}};
    case 3:
        return {{{l, b}, {r, b}, {(l + r) / 2, t}, {l, b}}};
    case 4:
        // Two separate strokes, since a single polyline would also draw an edge joining the
        // diagonals.
        return {{{l, t}, {r, b}}, {{r, t}, {l, b}}};
    case 5: {
        const int cx = l + f.Width / 2, cy = t + f.Height / 2;
        return {{{cx, t}, {l, cy}, {cx, b}, {r, cy}, {cx, t}}};
    }
    default:
        return {};
    }
}

TColor DayFillColor(TColor gridColor, const TDayFill &fill)
{
    // The program's own fills keep their hue but never drown the number,
    // nor the smaller names under it.
    std::vector<TColor> texts;
    // Negative colours mean unknown; with none known, fills are returned unadjusted.
    for (const TColor t : {fill.Text, fill.NamesText})
        if (t >= 0)
            texts.push_back(t);
    const auto readableApart = [&](TColor c, TColor avoid) {
        return texts.empty() ? c : ReadableFill(c, texts, kBodyTextContrast, avoid);
    };
    const auto readable = [&](TColor c) { return readableApart(c, gridColor); };
    if (fill.IsBlinkDay) {
        const TColor h = HighlightColor(gridColor);
        if (!fill.BlinkInverted || texts.empty())
            return readable(fill.BlinkInverted ? InvertColor(h) : h);
        // Kept apart from the other phase, or a dark month could blink
        // between two fills alike.
        return readableApart(InvertColor(h), readable(h));
    }
    TColor c = gridColor;
    if (fill.DatedBack != -1)
        c = fill.DatedBack;
    if (fill.YearlyBack != -1)
        c = fill.YearlyBack;
    // A day colour equal to the grid's counts as none, so today's highlight still shows.
    if (c == gridColor && fill.IsToday)
        c = readable(HighlightColor(gridColor));
    return c;
}

} // namespace veltra
