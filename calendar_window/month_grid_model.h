// What a month grid shows, without any drawing: which day sits in which cell
// for a first weekday, the texts of the header row, the holiday flag of a
// cell, the text line under a day number and how it breaks into lines.
#pragma once

#include "model/day_cell.h"
#include "platform/color_math.h"
#include "platform/date_time.h"
#include "model/week_settings.h"

#include <array>
#include <string>
#include <vector>

namespace veltra {

inline constexpr int kGridColumns = 7;
inline constexpr int kGridRows = 7;

class TMonthGridModel {
public:
    TMonthGridModel();

    // Its year and month choose the month shown; its day the current cell.
    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime date);
    int Year() const { return FYear; }
    int Month() const { return FMonth; }
    int Day() const { return FDay; }

    // 0 = Sunday ... 6 = Saturday, the weekday of column 0.
    int StartOfWeek() const { return FStartOfWeek; }
    // Returns whether the value changed.
    bool SetStartOfWeek(int startOfWeek);

    // Day number of column 0 in row 1; 0 or negative when the 1st is not there.
    int MonthOffset() const { return FMonthOffset; }
    // The day in a cell, 0 for the header row, cells outside the month and
    // cells outside the grid.
    int DayAt(int column, int row) const;
    bool CellOfDay(int day, int &column, int &row) const;
    // Weekday 0-6 shown in a column.
    int WeekdayOfColumn(int column) const { return (FStartOfWeek + column) % 7; }

private:
    void Recompute();

    TDateTime FDate = 0;
    int FYear = 1899, FMonth = 12, FDay = 30;
    int FStartOfWeek = 0;
    int FMonthOffset = 1;
};

// Holiday colouring of a cell. `day` is 0 for the header row and empty cells,
// which can only be coloured by the every-week rule.
bool IsCellHoliday(const TWeekSettings &week, int weekday, int day, bool nationalHoliday, bool personalHoliday);

// The one line under a day number: holiday name, schedule line and solar
// term joined by blanks, trimmed of blanks and control characters at both
// ends. Empty when there is nothing to draw.
std::string ComposeCellText(bool holiday, const std::string &holidayName, const std::string &scheduleText,
                            const std::string &sekki);

struct TRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
    bool Contains(int x, int y) const { return x >= Left && x < Right() && y >= Top && y < Bottom(); }
    bool operator==(const TRect &) const = default;
};

// The frame a mark is drawn into: around the day number, never wider or
// taller than the cell allows.
TRect MarkRect(const TRect &cell, int textWidth, int textHeight);

struct TPoint {
    int X = 0, Y = 0;
    bool operator==(const TPoint &) const = default;
};

// Marks 2-5 as closed or open polylines inside the frame; mark 1 (the circle)
// and unknown numbers give none.
std::vector<std::vector<TPoint>> MarkPolylines(int mark, const TRect &frame);

// Which cell colour wins: blinking over a day colour over today's highlight.
struct TDayFill {
    TColor DatedBack = -1;
    TColor YearlyBack = -1;
    bool IsToday = false;
    bool IsBlinkDay = false;
    bool BlinkInverted = false;
    // The day number's colour; when known, today's and the blinking fills
    // are made readable under it (a chosen day colour is left alone).
    TColor Text = -1;
    // The colour of the names under the number (holiday, solar term,
    // schedule), when the cell shows any: the fill must carry them too.
    TColor NamesText = -1;
};
TColor DayFillColor(TColor gridColor, const TDayFill &fill);

} // namespace veltra
