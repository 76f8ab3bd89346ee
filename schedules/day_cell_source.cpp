#include "schedules/day_cell_source.h"

#include "schedules/schedule_store.h"

namespace veltra {

std::string FirstLineText(const std::vector<std::string> &lines)
{
    if (lines.empty())
        return {};
    return lines.size() >= 2 ? lines.front() + " 他" : lines.front();
}

TDayCellData DayCellFromStore(const TScheduleStore &store, TDateTime date)
{
    TDayCellData out;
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
            if (!backTaken && i < r.DayBackColor.size())
                out.DatedBack = r.DayBackColor[i];
            if (!entryTaken) {
                if (i < r.MarkNo.size())
                    out.Mark = r.MarkNo[i];
                if (i < r.SL.size())
                    out.Text = FirstLineText(r.SL[i]);
                entryTaken = true;
            }
            break;
        }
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
            out.Text = FirstLineText(yearly->SL);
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
