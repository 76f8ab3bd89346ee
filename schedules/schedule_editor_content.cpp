/*
 * Builds what the editor shows for a day from the store and the holiday rules, and turns the
 * edited text back into what the dated entry stores. In dated mode the yearly entry is laid over
 * the dated one, so its text appears in the field without belonging to the dated entry.
 * DatedTextToSave therefore has to undo what ScheduleEditorContent put in front.
 */
#include "schedules/schedule_editor_content.h"

#include "schedules/day_popup_text.h"
#include "schedules/schedule_store.h"

#include <cmath>
#include <cstdio>

namespace veltra {
namespace {

std::string YearlyText(const TScheduleStore &store, TDateTime d)
{
    const TAllwaysSchedule *y = store.FindYearlyEntry(d);
    return y ? LinesToText(y->SL) : std::string();
}

} // namespace

TEditorContent ScheduleEditorContent(const TScheduleStore &store, TDateTime d, bool yearly, const TWeeklyHolidays &week,
                                     bool nationalHoliday)
{
    d = std::floor(d);
    int year, month, day;
    DecodeDate(d, year, month, day);
    TEditorContent c;
    const TAllwaysSchedule *ye = store.FindYearlyEntry(d);
    if (yearly) {
        c.Caption = "毎年" + std::to_string(month) + "/" + std::to_string(day) + "の予定";
        if (ye) {
            c.Text = LinesToText(ye->SL);
            c.Mark = ye->MarkNo;
            if (ye->DayBackColor != -1)
                c.Colour = ye->DayBackColor;
        }
        return c;
    }
    c.Caption = SlashDate(d) + "の予定";
    if (const auto ref = store.FindDayEntry(d)) {
        c.Text = LinesToText(ref->Record->SL[ref->K]);
        c.Mark = ref->Record->MarkNo[ref->K];
        if (ref->Record->DayBackColor[ref->K] != -1)
            c.Colour = ref->Record->DayBackColor[ref->K];
    }
    if (ye) {
        // The yearly text ends with CR LF, so the lone CR makes the empty line: "A" and "B" give
        // "A", an empty line, "B".
        if (!ye->SL.empty())
            c.Text = LinesToText(ye->SL) + "\r" + c.Text;
        if (ye->MarkNo > 0)
            c.Mark = ye->MarkNo;
        if (ye->DayBackColor != -1)
            c.Colour = ye->DayBackColor;
    }
    const int w = DayOfWeek(d) - 1;
    c.Holiday = week.All[w];
    // The 15th gives (15 - 1) / 7 = 2, the third week; the 31st gives 4, the last entry.
    if (week.PartOf[w] && week.NumberOf[(day - 1) / 7])
        c.Holiday = true;
    if (nationalHoliday)
        c.Holiday = true;
    // The person's own setting comes last and wins either way, so it can also turn a holiday into
    // a working day.
    if (const auto personal = store.FindPersonalHoliday(d))
        c.Holiday = *personal;
    return c;
}

std::string DatedTextToSave(const TScheduleStore &store, TDateTime d, std::string_view editorText)
{
    const std::string y = YearlyText(store, d);
    if (y.empty())
        return TrimText(editorText);
    // The yearly text is taken out before trimming: trimmed first, a day
    // showing only its yearly text would lose the final line break that the
    // yearly text ends with, and the dated entry would get a copy of it.
    std::string text(editorText);
    // A yearly "A" with its line break is not found in a field holding just "A" until the break is
    // added.
    if (!text.ends_with("\r\n"))
        text += "\r\n";
    for (auto p = text.find(y); p != std::string::npos; p = text.find(y, p))
        text.erase(p, y.size());
    return TrimText(text);
}

} // namespace veltra
