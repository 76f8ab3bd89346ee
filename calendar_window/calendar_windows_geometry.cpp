// The month windows as the schedule windows see them: cells, screens,
// colours and repaints.
#include "calendar_window/calendar_windows.h"

#include "calendar_window/month_grid.h"
#include "calendar_window/month_window.h"

namespace veltra {

// The spot carries the cell under the point together with the grid's own place and size in screen
// coordinates, so the caller needs no access to the window. MouseCoord gives column and row -1 for
// a point outside the grid, and the rest of the spot is still filled in; a result without a value
// means there is no such window.
std::optional<TGridSpot> TCalendarWindows::GridSpot(int calNo, const QPoint &globalPos) const
{
    const TplCalendarForm *form = Form(calNo);
    if (!form)
        return std::nullopt;
    const TplCalendarFormCalendar *grid = form->Calendar;
    TGridSpot spot;
    spot.Origin = grid->mapToGlobal(QPoint(0, 0));
    spot.Size = grid->size();
    const QPoint p = grid->mapFromGlobal(globalPos);
    grid->MouseCoord(p.x(), p.y(), spot.Column, spot.Row);
    spot.Year = grid->Year();
    spot.Month = grid->Month();
    spot.Day = grid->Model().DayAt(spot.Column, spot.Row);
    spot.FontFamily = grid->GridFont().family();
    return spot;
}

QScreen *TCalendarWindows::WindowScreen(int calNo) const
{
    const TplCalendarForm *form = Form(calNo);
    return form ? form->screen() : nullptr;
}

std::optional<int> TCalendarWindows::WindowColor(int calNo) const
{
    if (const TplCalendarForm *form = Form(calNo))
        return form->Color();
    return std::nullopt;
}

// The lowest window number wins when two show the same month, and 0 means none does. Whether a
// window is visible plays no part, since just its month is compared.
int TCalendarWindows::WindowShowing(int year, int month) const
{
    for (int n = 1; n <= Count; ++n)
        if (const TplCalendarForm *f = CalForm[n]; f && f->Calendar->Year() == year && f->Calendar->Month() == month)
            return n;
    return 0;
}

void TCalendarWindows::RepaintWindow(int calNo)
{
    if (TplCalendarForm *form = Form(calNo))
        form->Calendar->update();
}

void TCalendarWindows::RepaintDays(const TChangedDays &days)
{
    if (days.All) {
        RepaintCalendars();
        return;
    }
    // With the calendar hidden there is nothing on screen to bring up to date, so the dates are
    // not even looked up.
    if (!FShown)
        return;
    for (const TDateTime d : days.Dates)
        if (TplCalendarForm *f = FormShowing(d))
            f->Calendar->UpdateDay(DayOf(d));
    // An every-year day is in whichever window shows its month, in any year.
    for (const auto &[month, day] : days.Yearly)
        for (int n = 1; n <= Count; ++n)
            if (TplCalendarForm *f = CalForm[n]; f && f->Calendar->Month() == month)
                f->Calendar->UpdateDay(day);
}

} // namespace veltra
