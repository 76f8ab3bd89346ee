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
#include "schedules/event_store.h"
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

// An .ics text taken apart: other programs' events one per UID, each a
// calendar of its own (the series, its moved occurrences and the time zones
// they name), and this program's own entries for the day texts.
struct TIcsSplit {
    std::vector<TStoredEvent> Events; // Key "ics:" + UID, origin Imported
    std::string OwnIcs;               // a VCALENDAR of this program's entries; empty when there are none
    int Read = 0;                     // events read: a series with its moved occurrences is one
    int OwnEntries = 0;
    std::vector<TEventSkip> Skipped;
};

// Throws TIcsError when `text` holds no calendar at all.
TIcsSplit SplitIcs(std::string_view text, const TIcsBudget &budget = {});

// The occurrences of `events` that touch the local days first..last (both
// included), by start. An event the budget cannot afford is left out whole
// and named in Skipped.
TExpansion ExpandEvents(const std::vector<const TStoredEvent *> &events, TDateTime first, TDateTime last,
                        const TIcsBudget &budget = {});

// A change made here to one event. Times are local, as TEventOccurrence has
// them.
struct TEventEdit {
    // The occurrence the person changed, as ExpandEvents gave it.
    TEventOccurrence Occurrence{};
    // For a recurring event: only this occurrence (a RECURRENCE-ID override,
    // or an EXDATE when deleted), else the whole series.
    bool OnlyThisOccurrence = false;
    bool Delete = false;
    std::optional<std::string> Summary{}, Description{};
    // A new start and end; the series moves by the same amount.
    std::optional<TDateTime> Start{}, End{};
    std::optional<bool> AllDay{};
};

// The event's new text; empty when the whole event is deleted. Throws
// TIcsError when `ics` cannot be read or holds no such occurrence.
std::string EditEvent(const std::string &ics, const TEventEdit &edit);

struct TIcsImportOptions {
    // Other programs' events written as lines of the day texts, as before
    // the events store, instead of kept as events. An event whose
    // occurrences the budget cannot afford as lines is kept as an event.
    bool IntoDayTexts = false;
    // A file is read whole whatever its size (up to the biggest file the
    // program reads); the deadline only ends a reading that has gone wrong.
    // The hostile parts (time zones, rules) have bounds of their own.
    TIcsBudget Budget{.Deadline = std::chrono::seconds(60)};
};

struct TIcsImportReport {
    int Read = 0;    // events in the file
    int Kept = 0;    // of them, in the events store or the day texts
    int Added = 0;   // events new to the events store or changed there
    int AsLines = 0; // events written as lines of the day texts
    TImportSummary Days;
    std::vector<TEventSkip> Skipped;
    std::vector<std::string> Notes; // what else the person is told (Japanese)
};

// Reads `text` and keeps what it holds: this program's own entries go back
// into the day texts (merged as MergeIcs merges), every other event into
// `events` (or the day texts, see TIcsImportOptions). Importing the same
// text again changes nothing. Throws TIcsError as SplitIcs does, and what the
// stores' saves throw; what was saved before stays saved.
TIcsImportReport ImportIcs(std::string_view text, TScheduleStore &schedules, TEventStore &events,
                           const TIcsImportOptions &options = {});
// The same with the text already split (with options.Budget).
TIcsImportReport ImportIcs(const TIcsSplit &split, TScheduleStore &schedules, TEventStore &events,
                           const TIcsImportOptions &options = {});

// The report as the person reads it, in Japanese.
std::string ImportReportText(const TIcsImportReport &report);

} // namespace veltra
