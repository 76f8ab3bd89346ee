#include "calendar_window/window_layout.h"

#include "platform/clock.h"

#include <algorithm>
#include <charconv>

namespace veltra {

int GridFontSizeFor(int clientWidth, int clientHeight)
{
    // The longer side decides, so a 500 by 300 client area gives 20 points, as does 300 by 500.
    return RoundHalfEven(std::max(clientWidth, clientHeight) * 0.04);
}

int HeaderFontSizeFor(int gridFontSize)
{
    return RoundHalfEven(gridFontSize * 1.3);
}

TRect GridRectFor(int clientWidth, int clientHeight, int headerHeight)
{
    TRect r;
    r.Top = headerHeight;
    // Leaves 3 pixels free on each side. A client 500 wide gives 494, cut to 490 with Left 5; one
    // 300 wide gives 294, already a multiple of 7, with Left 3.
    int width = std::max(clientWidth - 6, 0);
    if (width % 7 > 0) {
        width -= width % 7;
        r.Left = (clientWidth - width) / 2;
    } else {
        r.Left = 3;
    }
    int height = std::max(clientHeight - headerHeight - 3, 0);
    height -= height % 7;
    r.Width = width;
    r.Height = height;
    return r;
}

TSize WheelResize(TSize s, int wheelDelta, bool xDown, bool yDown, TSize screen)
{
    if (wheelDelta < 0) {
        // X wins when both keys are down.
        if (xDown)
            s.Width += 7;
        else if (yDown)
            s.Height += 7;
        else {
            s.Width = RoundHalfEven(s.Width * 1.1);
            s.Height = RoundHalfEven(s.Height * 1.1);
        }
        // Both sides are capped even when one key steers the step, so a side already beyond the
        // screen comes back to it. Growing checks only the screen and shrinking only the minimum.
        s.Width = std::min(s.Width, screen.Width);
        s.Height = std::min(s.Height, screen.Height);
    } else if (wheelDelta > 0) {
        if (xDown)
            s.Width -= 7;
        else if (yDown)
            s.Height -= 7;
        else {
            s.Width = RoundHalfEven(s.Width * 0.9);
            s.Height = RoundHalfEven(s.Height * 0.9);
        }
        s.Width = std::max(s.Width, kMinCalendarSize);
        s.Height = std::max(s.Height, kMinCalendarSize);
    }
    return s;
}

int WheelFade(int alpha, int wheelDelta)
{
    if (wheelDelta < 0)
        return std::min(alpha + 20, 255);
    if (wheelDelta > 0)
        return std::max(alpha - 20, 0);
    return alpha;
}

int RestoredAlpha(int saved)
{
    // The saved values start at 0, so 0 means nothing was saved. A month saved while fully
    // see-through also returns at 120, not invisible.
    return saved < 1 ? 120 : saved;
}

bool TWheelThrottle::Pass(std::uint32_t nowMs)
{
    if (TickDistance(nowMs, MouseWheelTime) < kWheelThrottleMs)
        return false;
    // The stamp moves only when a step passes. If dropped steps moved it too, a wheel turned
    // without pause would never get through again.
    MouseWheelTime = nowMs;
    return true;
}

TRect ClampToWorkArea(TRect w, const TRect &a)
{
    if (w.Left < a.Left)
        w.Left = a.Left;
    // Right() is asked again after the left edge may have moved. A window 1200 wide in an area
    // from 0 to 1000 ends with Left at -200.
    if (w.Right() > a.Right())
        w.Left = a.Right() - w.Width;
    if (w.Top < a.Top)
        w.Top = a.Top;
    if (w.Bottom() > a.Bottom())
        w.Top = a.Bottom() - w.Height;
    return w;
}

TRect FirstStartPlacement(const TRect &workArea, int c)
{
    // Measured from the work area's right and bottom edges so a panel on the
    // left or at the top does not push the window off the bottom-right corner.
    return {workArea.Right() - 500, workArea.Bottom() - 500 - 10 * c, 500, 500};
}

TRect StoredPlacementDefault(int screenWidth, int c)
{
    // Windows stack downwards along the right edge: on a screen 1920 wide, c = 2 gives Left 1620
    // and Top 600.
    return {screenWidth - 300, 300 * c, 300, 300};
}

TRect KeepOnDesktop(TRect w, const TRect &desktop)
{
    // Only the top-left corner is tested, so a window that starts on the desktop and runs past its
    // right or bottom edge stays where it is.
    if (!desktop.Contains(w.Left, w.Top)) {
        w.Left = desktop.Left;
        w.Top = desktop.Top;
    }
    return w;
}

namespace {

bool Overlaps(const TRect &a, const TRect &b)
{
    // The comparisons are strict so that windows sharing an edge do not overlap. PlaceNewCalendar
    // depends on this, as its candidates touch their neighbours.
    return a.Left < b.Right() && b.Left < a.Right() && a.Top < b.Bottom() && b.Top < a.Bottom();
}

// Months are counted as year * 12 + (month - 1), the same index IncMonth computes, so January of
// year 1 is 12.
constexpr long long kFirstMonthIndex = 1 * 12;        // 0001-01
constexpr long long kLastMonthIndex = 9999 * 12 + 11; // 9999-12

} // namespace

TRect PlaceNewCalendar(const TRect &work, TSize size, const std::vector<TRect> &occupied, int c)
{
    // The inner max keeps the upper bound at 1 or more, because std::clamp needs its bounds in
    // order even for an empty work area.
    const int w = std::clamp(size.Width, 1, std::max(1, work.Width));
    const int h = std::clamp(size.Height, 1, std::max(1, work.Height));
    // Free places touch the work area's edges or another window's edges, so
    // those edges are the only places worth trying.
    std::vector<int> xs{work.Left, work.Right() - w}, ys{work.Top, work.Bottom() - h};
    for (const TRect &r : occupied) {
        xs.push_back(r.Right());
        xs.push_back(r.Left - w);
        ys.push_back(r.Bottom());
        ys.push_back(r.Top - h);
    }
    auto inside = [&](int v, int low, int high) { return v >= low && v <= high; };
    std::erase_if(xs, [&](int x) { return !inside(x, work.Left, work.Right() - w); });
    std::erase_if(ys, [&](int y) { return !inside(y, work.Top, work.Bottom() - h); });
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    // With y in the outer loop over sorted edges, the topmost free place wins, then the leftmost.
    // In a 1000 by 800 area at 0,0 with a 300 by 300 window in its corner, a second of that size
    // tries x = 0, which overlaps, then takes x = 300, y = 0.
    for (int y : ys) {
        for (int x : xs) {
            const TRect candidate{x, y, w, h};
            if (std::none_of(occupied.begin(), occupied.end(), [&](const TRect &r) { return Overlaps(candidate, r); }))
                return candidate;
        }
    }
    const int step = 50 + 10 * std::max(c, 0);
    return ClampToWorkArea({work.Left + step, work.Top + step, w, h}, work);
}

namespace {

struct TArrangement {
    int Columns = 1, Rows = 1;
    TSize Window;
    bool Fits = false;
    // How much of each window shows when they must overlap, 0..1.
    double Shown = 0;
    // Wide enough that multiplying two int sides cannot overflow.
    long long Area = 0;
    int Empty = 0;
};

// Needs columns from 1 to count and a preferred size above 0, as it divides by all of them;
// ArrangeCalendars ensures this.
TArrangement ArrangementFor(const TRect &work, int count, TSize preferred, int columns)
{
    TArrangement a;
    a.Columns = columns;
    // Rounds up so the last row may be partly empty: 5 windows in 2 columns need 3 rows and leave
    // 1 cell empty.
    a.Rows = (count + columns - 1) / columns;
    a.Empty = a.Columns * a.Rows - count;
    const int cellWidth = work.Width / a.Columns;
    const int cellHeight = work.Height / a.Rows;
    // One factor serves both sides to keep the window's shape, and the 1.0 stops it from growing.
    const double scale = std::min(
        {1.0, static_cast<double>(cellWidth) / preferred.Width, static_cast<double>(cellHeight) / preferred.Height});
    // A work area narrower or lower than the smallest window still holds it
    // whole, as a window pushed back into it would be.
    const auto side = [](double wanted, int area) {
        return std::min(std::max(static_cast<int>(wanted), kMinCalendarSize), std::max(area, 1));
    };
    a.Window = {side(preferred.Width * scale, work.Width), side(preferred.Height * scale, work.Height)};
    // Raising a side to the minimum can make it larger than its cell; that is the case where
    // windows have to overlap.
    a.Fits = a.Window.Width <= cellWidth && a.Window.Height <= cellHeight;
    // The visible share across times the share down: a 200 by 200 window in a 150 by 200 cell
    // shows 0.75.
    a.Shown = std::min(1.0, static_cast<double>(cellWidth) / a.Window.Width) *
              std::min(1.0, static_cast<double>(cellHeight) / a.Window.Height);
    a.Area = static_cast<long long>(a.Window.Width) * a.Window.Height;
    return a;
}

bool Better(const TArrangement &a, const TArrangement &b)
{
    // The order of these tests is the ranking. Shown counts only when neither arrangement fits,
    // and Columns settles the rest, since the candidates compared always differ in it.
    if (a.Fits != b.Fits)
        return a.Fits;
    if (!a.Fits && a.Shown != b.Shown)
        return a.Shown > b.Shown;
    if (a.Area != b.Area)
        return a.Area > b.Area;
    if (a.Empty != b.Empty)
        return a.Empty < b.Empty;
    return a.Columns > b.Columns;
}

// Step between neighbours: the window's own side when they fit side by
// side, else just enough for the last one to end at the work area's edge.
int Pitch(int side, int cells, int area)
{
    if (cells <= 1 || side * cells <= area)
        return side;
    // cells > 1 here; the analyser loses that on the way from its caller.
    return std::max(0, (area - side) / (cells - 1)); // NOLINT(clang-analyzer-core.DivideZero)
}

} // namespace

std::vector<TRect> ArrangeCalendars(const TRect &work, int count, TSize preferred)
{
    std::vector<TRect> out;
    if (count < 1)
        return out;
    // Raised before any arrangement is computed, so the scale is never divided by zero.
    preferred.Width = std::max(preferred.Width, kMinCalendarSize);
    preferred.Height = std::max(preferred.Height, kMinCalendarSize);
    TArrangement best = ArrangementFor(work, count, preferred, 1);
    for (int columns = 2; columns <= count; ++columns) {
        const TArrangement a = ArrangementFor(work, count, preferred, columns);
        if (Better(a, best))
            best = a;
    }
    const int stepX = Pitch(best.Window.Width, best.Columns, work.Width);
    const int stepY = Pitch(best.Window.Height, best.Rows, work.Height);
    // Measured back from the right edge, so spare pixels end up at the left. Two 500 by 500
    // windows in a 1000 by 800 area at 0,0 go side by side at Left 0 and 500, both with Top 300.
    const int left = work.Right() - (stepX * (best.Columns - 1) + best.Window.Width);
    const int top = work.Bottom() - (stepY * (best.Rows - 1) + best.Window.Height);
    for (int k = 0; k < count; ++k)
        out.push_back({left + stepX * (k % best.Columns), top + stepY * (k / best.Columns), best.Window.Width,
                       best.Window.Height});
    return out;
}

bool LiesWithin(const TRect &w, const TRect &area)
{
    return w.Left >= area.Left && w.Top >= area.Top && w.Right() <= area.Right() && w.Bottom() <= area.Bottom();
}

std::vector<TIniWrite> WindowPlaceWrites(const std::vector<TRect> &windows)
{
    std::vector<TIniWrite> w;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // Keys number the windows from 1, the vector from 0.
        const int n = static_cast<int>(i) + 1;
        w.push_back(Set(kCalFormLeft(n), windows[i].Left));
        w.push_back(Set(kCalFormTop(n), windows[i].Top));
        w.push_back(Set(kCalFormWidth(n), windows[i].Width));
        w.push_back(Set(kCalFormHeight(n), windows[i].Height));
    }
    return w;
}

TDateTime IncMonth(TDateTime date, int months)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    // Past the ends EncodeDate would give 0, shown as 1899-12.
    const long long total =
        std::clamp(static_cast<long long>(y) * 12 + (m - 1) + months, kFirstMonthIndex, kLastMonthIndex);
    y = static_cast<int>(total / 12);
    m = static_cast<int>(total % 12) + 1;
    // Without this cut, 31 January plus one month would ask for 31 February; in 2024 it becomes 29
    // February.
    d = std::min(d, DaysInMonth(y, m));
    return EncodeDate(y, m, d);
}

TDateTime FirstMonthWithin(TDateTime first, int count)
{
    // With 3 windows the latest first month is 9999-10. A count below 1 is treated as one window.
    const TDateTime latest = IncMonth(EncodeDate(9999, 12, 1), -(std::max(count, 1) - 1));
    return first > latest ? latest : first;
}

TSize BoundedStoredSize(TSize stored, TSize desktop)
{
    const auto bound = [](int value, int most) {
        // On a desktop smaller than the minimum the minimum wins, which also keeps the clamp
        // bounds in order.
        return std::clamp(value, kMinCalendarSize, std::max(most, kMinCalendarSize));
    };
    return {bound(stored.Width, desktop.Width), bound(stored.Height, desktop.Height)};
}

int CaptionPointsThatFit(int points, int smallest, const std::function<bool(int)> &tooWideAt)
{
    if (points <= smallest || !tooWideAt(points))
        return points;
    // Step k of the walk tries points - 2k; the last step is the first at or
    // below `smallest`, and is taken whether it fits or not.
    int lo = 1;
    // The number of the last step: from 20 points with smallest 9 it is 6, which gives 8 points.
    int hi = (points - smallest + 1) / 2;
    // The answer stays between lo and hi. If 14 is the first size that fits in that example, step
    // 3 fits and lowers hi to 3, then step 2 is too wide and raises lo to 3, giving 14.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (tooWideAt(points - 2 * mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return points - 2 * lo;
}

TDateTime LastDayOfMonth(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    return EncodeDate(y, m, DaysInMonth(y, m));
}

TDateTime FirstDayOfMonth(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    return EncodeDate(y, m, 1);
}

TFirstMonthResult FirstMonthShown(const TFirstMonthInput &in)
{
    TFirstMonthResult out;
    const TDateTime today = std::floor(in.Today);
    if (in.ShowMonth != 1) {
        out.First = FirstMonthWithin(FirstDayOfMonth(today), in.CalendarCount);
        return out;
    }
    if (in.IsStart && in.StoredTodayCalendarNo >= 1 && in.StoredTodayCalendarNo <= in.CalendarCount) {
        // Counts back from today's month: stored number 3 in May makes March the first month, so
        // window 3 shows May.
        out.First = IncMonth(FirstDayOfMonth(today), -(in.StoredTodayCalendarNo - 1));
        out.FieldsChanged = true;
        out.Year = YearOf(out.First);
        out.Month = MonthOf(out.First);
        return out;
    }
    TDateTime first = 0;
    if (TryEncodeDate(FieldToInt(in.YearField), FieldToInt(in.MonthField), 1, first)) {
        out.First = FirstMonthWithin(first, in.CalendarCount);
        // The typed month was too late for all windows to fit, so the fields must follow: 9999-12
        // with 3 windows becomes 9999-10. Year and Month are filled in only together with
        // FieldsChanged.
        if (out.First != first) {
            out.FieldsChanged = true;
            out.Year = YearOf(out.First);
            out.Month = MonthOf(out.First);
        }
    } else {
        out.First = today;
    }
    return out;
}

bool GoMonth(const std::string &yearField, const std::string &monthField, int shownYear, int shownMonth,
             TDateTime &first)
{
    // Spaces and tabs count as blank too. Each field falls back separately, so month 3 with a
    // blank year while 2025 is shown means March 2025.
    const auto blank = [](const std::string &t) { return t.find_first_not_of(" \t") == std::string::npos; };
    const int year = blank(yearField) ? shownYear : FieldToInt(yearField);
    const int month = blank(monthField) ? shownMonth : FieldToInt(monthField);
    return TryEncodeDate(year, month, 1, first);
}

int TodayCalendarNoFor(const std::vector<int> &monthsShown, TDateTime today)
{
    const int month = MonthOf(today);
    for (std::size_t i = 0; i < monthsShown.size(); ++i)
        if (monthsShown[i] == month)
            return static_cast<int>(i) + 1;
    return 0;
}

TDateTime RolloverFirstMonth(TDateTime today, int todayCalendarNo)
{
    // Expects a number from 1 upwards; 1 puts today's month in the first window.
    return IncMonth(FirstDayOfMonth(today), -(todayCalendarNo - 1));
}

std::vector<TIniWrite> CloseLayoutWrites(const TCloseLayoutInput &in, int &todayCalendarNo)
{
    std::vector<TIniWrite> w;
    const int count = static_cast<int>(in.Calendars.size());
    w.push_back(Set(kCalendarCount, count));
    std::vector<int> months;
    for (int n = 1; n <= count; ++n) {
        const auto &c = in.Calendars[n - 1];
        w.push_back(Set(kCalFormLeft(n), c.Window.Left));
        w.push_back(Set(kCalFormTop(n), c.Window.Top));
        w.push_back(Set(kCalFormWidth(n), c.Window.Width));
        w.push_back(Set(kCalFormHeight(n), c.Window.Height));
        w.push_back(Set(kCalendarTransparentOf(n), c.Transparent));
        w.push_back(Set(kCalendarAlphaBlendValueOf(n), c.Alpha));
        // Collected in window order, because TodayCalendarNoFor turns a position in this list into
        // a calendar number.
        months.push_back(c.MonthShown);
    }
    w.push_back(Set(kCalendarShowMonth, in.ShowMonth));
    TDateTime month = 0;
    // Fields that name no month are replaced by today's date without its time, so a date is stored
    // either way.
    if (!TryEncodeDate(FieldToInt(in.YearField), FieldToInt(in.MonthField), 1, month))
        month = std::floor(in.Today);
    w.push_back(Set(kCalendarMonth, month));
    // Handed back to the caller as well as stored; 0 records that no window showed the current
    // month, and FirstMonthShown then uses the fields instead.
    todayCalendarNo = TodayCalendarNoFor(months, in.Today);
    w.push_back(Set(kCalendarTodayCalendarNo, todayCalendarNo));
    return w;
}

} // namespace veltra
