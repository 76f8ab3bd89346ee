// What the schedule editor shows for a day and what its save stores, without
// the window.
#pragma once

#include "model/week_settings.h"
#include "platform/date_time.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltra {

class TScheduleStore;

// The weekly holiday rules of the settings, weekdays 0 = Sunday ... 6 = Saturday.
struct TWeeklyHolidays {
    std::array<bool, 7> All{};      // every week
    std::array<bool, 7> PartOf{};   // only in the weeks of NumberOf
    std::array<bool, 5> NumberOf{}; // first ... fifth week of the month
};
inline TWeeklyHolidays WeeklyHolidaysOf(const TWeekSettings &week)
{
    return {week.HolidayAll, week.HolidayPartOf, week.HolidayNumberOf};
}

struct TEditorContent {
    std::string Caption;
    std::string Text; // lines joined by CR LF
    std::int32_t Mark = 0;
    std::optional<std::int32_t> Colour; // the day's own colour
    bool Holiday = false;               // dated mode only
};

// "毎年3/5の予定" with the yearly entry, or "2019/03/05の予定" with the dated
// entry. A day with a yearly text opens with that text, an empty line and the
// dated text; its yearly mark (when set) and colour win over the dated ones.
TEditorContent ScheduleEditorContent(const TScheduleStore &store, TDateTime d, bool yearly, const TWeeklyHolidays &week,
                                     bool nationalHoliday);

// The dated text to store from the editor's text (lines joined by CR LF):
// the yearly text (shown above it) taken out again, then trimmed.
std::string DatedTextToSave(const TScheduleStore &store, TDateTime d, std::string_view editorText);

} // namespace veltra
