// Schedules as iCalendar (RFC 5545) data: written out for other calendar
// programs and read back in, merged into the days without losing either side.
//
// What this program writes carries its own "X-VELTRA-" properties (kind,
// line count, mark, colour), so that reading it back gives every entry
// exactly as it was. Events written by other programs become plain lines of
// the days they fall on; recurring ones only within a bounded window, since
// "every week, for ever" cannot be stored as dated entries.
#pragma once

#include "platform/date_time.h"
#include "schedules/schedule_text.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltra {

class TScheduleStore;

struct TYearMonth {
    int Year = 0;
    int Month = 0;
};

// Whether the iCalendar code can be reached (its module found); every
// function below but MergeIcs throws TIcsError when it cannot.
bool IcalendarAvailable();

// The whole store, or only the dated entries of `month` and the yearly
// entries of its month number. Every line with a time [HH:MM] also gives a
// timed event whose alarm goes off `leadMinutes` before it, as the program's
// own alarm does. `stamp` is the DTSTAMP every event carries.
std::string ExportIcs(const TScheduleStore &store, int leadMinutes, std::time_t stamp,
                      std::optional<TYearMonth> month = std::nullopt);

// One entry as a calendar of its own, as a calendar server keeps it: the
// dated entry of `day`, or with `yearly` the entry of day's month and day
// every year. Shaped like the entry in ExportIcs, with the same UID: one
// all-day event titled with its first line (or what the day carries when it
// has no text) and described by its whole text. The timed events of its
// lines are EntryTimedIcs: a calendar server keeps one UID per resource.
std::string EntryIcs(bool yearly, TDateTime day, const TLineList &lines, std::int32_t mark, std::int32_t colour,
                     std::time_t stamp, std::optional<bool> holiday = std::nullopt);
// Each time in the lines as a calendar of its own, in the order of the
// export's timed events (the n-th has the UID of the entry's stem +
// "-at-" + n).
std::vector<std::string> EntryTimedIcs(bool yearly, TDateTime day, const TLineList &lines, int leadMinutes,
                                       std::time_t stamp);

// Events of other programs are read from this many days before the day of
// the import to this many after it.
inline constexpr int kImportDaysBack = 365;
inline constexpr int kImportDaysAhead = 730;

struct TImportedDay {
    TLineList Lines;
    std::int32_t MarkNo = 0;
    std::int32_t DayBackColor = -1;
    // Written by this program: the lines are the entry's whole text, in
    // order, duplicates and empty lines included.
    bool Exact = false;
    std::optional<bool> Holiday; // the personal holiday override it carries
};

struct TIcsContents {
    std::map<TDateTime, TImportedDay> Days;
    std::map<std::pair<std::uint16_t, std::uint16_t>, TImportedDay> Yearly; // (month, day)
    int EventsSkipped = 0; // without a usable start, or wholly outside the window
};

class TIcsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads `text`; events of other programs are placed in the local time zone
// and kept for the days first..last (both included). Throws TIcsError when
// `text` holds no calendar at all.
TIcsContents ReadIcs(std::string_view text, TDateTime first, TDateTime last);

// This program's resource of one entry read back, as another calendar may
// have left it: a changed title or description is taken over the program's
// own copy. nullopt when `text` is no calendar; an entry without lines,
// mark and colour when it no longer holds the entry. Reads no rule and no
// zone, so its work is that of parsing the text.
std::optional<TImportedDay> ReadEntryIcs(std::string_view text, bool yearly, TDateTime day);

struct TImportSummary {
    int DaysChanged = 0;
    int LinesAdded = 0;
};

// Merges into the store, saving each changed entry: a day's lines stay and
// imported lines are added after them unless the day already shows them (a
// line twice in the import is added until the day has it twice). A mark or
// a colour is taken only where the day has none. An entry this program wrote
// for a day without one is taken as it is. Throws what the store's saves
// throw; the entries saved before stay saved.
TImportSummary MergeIcs(TScheduleStore &store, const TIcsContents &contents);

} // namespace veltra
