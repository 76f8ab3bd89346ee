/*
 * Builds what one day's cell shows: colours, mark, text line and personal holiday. The month's
 * dated records are read first, a yearly entry then replaces what it has values for, and the text
 * is settled last, once it is known whose lines win and whether events follow them. The store is
 * only read, and nothing is kept between calls.
 */
#include "schedules/day_cell_source.h"

#include "schedules/event_store.h"
#include "schedules/schedule_store.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace veltra {

std::string FirstLineText(const std::vector<std::string> &lines)
{
    if (lines.empty())
        return {};
    return lines.size() >= 2 ? lines.front() + " 他" : lines.front();
}

TDayCellData DayCellFromStore(const TScheduleStore &store, TDateTime date)
{
    return DayCellFromStore(store, date, {});
}

std::string EventLine(const TEventOccurrence &o, TDateTime day)
{
    if (o.AllDay || day != FirstDayOf(o))
        return o.Summary;
    // The time is the fraction of a day: 0.4375 times 1440 is 630 minutes, written [10:30].
    // Rounding absorbs the fraction's binary error, and the modulo turns a start that rounds up to
    // 1440 into 00:00 instead of 24:00.
    const int minutes = static_cast<int>(std::lround((o.Start - FirstDayOf(o)) * 1440)) % 1440;
    char time[16];
    std::snprintf(time, sizeof time, "[%02d:%02d] ", minutes / 60, minutes % 60);
    return time + o.Summary;
}

TDayCellData DayCellFromStore(const TScheduleStore &store, TDateTime date, const std::vector<TEventOccurrence> &events)
{
    TDayCellData out;
    const std::vector<std::string> *shownLines = nullptr;
    int y, m, d;
    DecodeDate(date, y, m, d);
    const TDateTime first = EncodeDate(y, m, 1);
    bool backTaken = false, entryTaken = false;
    for (const TSchedule &r : store.Schedule) {
        if (r.Month != first || r.Date.empty())
            continue;
        for (std::size_t i = 0; i < r.Date.size(); ++i) {
            if (r.Date[i] != date)
                continue;
            // The lists beside Date can be shorter than it, so each index is checked before use.
            if (!backTaken && i < r.DayBackColor.size())
                out.DatedBack = r.DayBackColor[i];
            if (!entryTaken) {
                if (i < r.MarkNo.size())
                    out.Mark = r.MarkNo[i];
                if (i < r.SL.size())
                    shownLines = &r.SL[i];
                entryTaken = true;
            }
            break;
        }
        // Closed even when this record lacks the day: if the first record holds the 3rd and the
        // second the 7th, the 7th takes mark and lines from the second but no colour.
        backTaken = true;
        if (entryTaken)
            break;
    }
    if (const TAllwaysSchedule *yearly =
            store.FindYearlyEntry(static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(d))) {
        if (yearly->DayBackColor != -1)
            out.YearlyBack = yearly->DayBackColor;
        if (yearly->MarkNo > 0)
            out.Mark = yearly->MarkNo;
        if (!yearly->SL.empty())
            shownLines = &yearly->SL;
    }
    if (events.empty()) {
        if (shownLines)
            out.Text = FirstLineText(*shownLines);
    } else {
        // A copy, since the event lines are appended to it; one own line and one event are already
        // enough for the " 他".
        std::vector<std::string> lines = shownLines ? *shownLines : std::vector<std::string>{};
        for (const TEventOccurrence &o : events)
            lines.push_back(EventLine(o, date));
        out.Text = FirstLineText(lines);
    }
    for (const TPersonalHoliday &p : store.PersonalHoliday) {
        if (p.Month != first)
            continue;
        bool found = false;
        for (std::size_t i = 0; i < p.Date.size() && i < p.Value.size(); ++i)
            if (p.Date[i] == date) {
                out.PersonalHoliday = p.Value[i];
                found = true;
                break;
            }
        if (found)
            break;
    }
    return out;
}

} // namespace veltra
