// Sizes and places of the month windows, stated without a window: the
// layout of header and grid for a window size, the wheel's resize and fade,
// the wheel throttle, pushing a window back into the work area, where new
// windows go and which months the windows show.
#pragma once

#include "calendar_window/month_grid_model.h"
#include "platform/date_time.h"
#include "settings/config_keys.h"
#include "platform/number_field.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace veltra {

inline constexpr int kMinCalendarSize = 200;
inline constexpr std::uint32_t kWheelThrottleMs = 500;

// Grid font size (points) for a window's client size.
int GridFontSizeFor(int clientWidth, int clientHeight);
int HeaderFontSizeFor(int gridFontSize);

// The grid under a header of the given height: width and height cut to
// multiples of 7 so the cells fill it, centred across.
TRect GridRectFor(int clientWidth, int clientHeight, int headerHeight);

struct TSize {
    int Width = 0, Height = 0;
    bool operator==(const TSize &) const = default;
};

// One wheel step over a header. Negative deltas (towards the user) enlarge,
// by 7 pixels in one direction with X or Y held, else by 10 % both ways.
TSize WheelResize(TSize size, int wheelDelta, bool xDown, bool yDown, TSize screen);
// One wheel step over a cell without a day: 20 alpha steps.
int WheelFade(int alpha, int wheelDelta);
// The alpha a month returns to: the one saved before it was made see-through
// or opaque, or 120 when none was ever saved.
int RestoredAlpha(int saved);

// Wheel actions closer together than half a second are dropped; resizing and
// fading share the one time stamp.
class TWheelThrottle {
public:
    bool Pass(std::uint32_t nowMs);
    std::uint32_t LastTime() const { return MouseWheelTime; }

private:
    std::uint32_t MouseWheelTime = 0;
};

// After a drag: left edge, then right, then top, then bottom, in that order,
// so a window larger than the work area keeps its right and bottom inside.
TRect ClampToWorkArea(TRect window, const TRect &workArea);

// Where set-up puts window n (c counts the windows created in this pass).
TRect FirstStartPlacement(const TRect &workArea, int c);
TRect StoredPlacementDefault(int screenWidth, int c);
// A stored position whose top-left corner lies outside the desktop (all
// monitors) goes to the desktop's top-left corner, keeping its size.
TRect KeepOnDesktop(TRect window, const TRect &desktop);

// A window of `size` that did not exist before: wholly inside the work area
// (shrunk to it when larger) and, where there is room, over none of the
// `occupied` rectangles. Free places are tried in reading order, top row
// first, so months added one by one fill the screen left to right; with no
// free place left it cascades from the work area's top-left corner by `c`.
TRect PlaceNewCalendar(const TRect &workArea, TSize size, const std::vector<TRect> &occupied, int c);

// The months as a grid of equal cells in the work area, month order row by
// row from the top, the grid's bottom-right corner on the work area's like
// the first start's window. Every window takes `preferred`'s shape, shrunk
// to fit its cell (never grown) but never below kMinCalendarSize; of the
// column counts the one giving the largest windows wins, then the one with
// the fewest empty cells, then the wider. Only when the work area cannot
// hold `count` windows of the smallest size do they overlap, stepped evenly
// so that each still lies inside.
std::vector<TRect> ArrangeCalendars(const TRect &workArea, int count, TSize preferred);

// Whether `window` lies wholly inside `area`.
bool LiesWithin(const TRect &window, const TRect &area);

// The stored place of windows 1..n, written as soon as they are arranged.
std::vector<TIniWrite> WindowPlaceWrites(const std::vector<TRect> &windows);

// The date k months on, its day cut to the end of a shorter month. The
// months the program can show run from 0001-01 to 9999-12; a step past
// either end stops at it.
TDateTime IncMonth(TDateTime date, int months);
// The first month of `count` windows, moved back just enough for the last
// window to stay within 9999-12.
TDateTime FirstMonthWithin(TDateTime first, int count);

// A stored window size as set-up uses it: at least kMinCalendarSize, at most
// the desktop (a window beyond it cannot be seen whole, and its shape costs
// memory by the pixel).
TSize BoundedStoredSize(TSize stored, TSize desktop);

// The month caption shrinks 2 points at a time from `points` until it fits
// or reaches `smallest` or below; this finds where that walk ends with a
// binary search, as every step lays out the caption anew. `tooWideAt` must
// grow with the size.
int CaptionPointsThatFit(int points, int smallest, const std::function<bool(int)> &tooWideAt);
TDateTime LastDayOfMonth(TDateTime date);
TDateTime FirstDayOfMonth(TDateTime date);

// First month the windows show. Mode 1 normally shows the typed year and
// month; at start-up a stored calendar number 1..count that last showed the
// current month brings the current month back into that window and writes
// the first month into the fields. Any other mode reads as mode 0.
struct TFirstMonthInput {
    int ShowMonth = 0;
    std::string YearField, MonthField;
    bool IsStart = false;
    int StoredTodayCalendarNo = 0;
    int CalendarCount = 1;
    TDateTime Today = 0;
};
struct TFirstMonthResult {
    TDateTime First = 0;
    bool FieldsChanged = false;
    int Year = 0, Month = 0;
};
TFirstMonthResult FirstMonthShown(const TFirstMonthInput &in);

// The month "GO" goes to: an empty field stands for what it shows greyed,
// the year or month window 1 shows. False when the fields name no month.
bool GoMonth(const std::string &yearField, const std::string &monthField, int shownYear, int shownMonth,
             TDateTime &first);

// Smallest calendar number whose month number equals today's; the year is not
// compared. 0 when none does.
int TodayCalendarNoFor(const std::vector<int> &monthsShown, TDateTime today);

// The month windows after a change of month: the calendar that showed the
// current month keeps showing it.
TDateTime RolloverFirstMonth(TDateTime today, int todayCalendarNo);

// Keys and values the program stores at exit.
struct TCalendarLayoutState {
    TRect Window;
    bool Transparent = false;
    int Alpha = 0;
    int MonthShown = 0;
};
struct TCloseLayoutInput {
    std::vector<TCalendarLayoutState> Calendars; // 1..CalendarCount in order
    int ShowMonth = 0;
    std::string YearField, MonthField;
    TDateTime Today = 0;
};
std::vector<TIniWrite> CloseLayoutWrites(const TCloseLayoutInput &in, int &todayCalendarNo);

} // namespace veltra
