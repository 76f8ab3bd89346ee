// The part of the iCalendar work that needs libical, writing the events and
// reading them back, is a module of its own, libveltra-icalendar.so: a
// calendar that just sits on the desktop never loads libical (a quarter of
// a MiB held, and its relocations at every start). The program loads the
// module the first time schedules are exported, imported or synced; the
// tests and the terminal tool link its code in.
#pragma once

#include "schedules/icalendar.h"

#include <optional>
#include <vector>

namespace veltra {

// A year in which every month and day of a yearly entry, 29 February too,
// is a real date; the yearly events start there.
inline constexpr int kYearlyBaseYear = 2000;

// One dated entry, or with Yearly the entry of Month and Day every year.
struct TIcsEntry {
    bool Yearly = false;
    int Year = 0, Month = 0, Day = 0;
    const TLineList *Lines = nullptr;
    std::int32_t Mark = 0;
    std::int32_t Colour = -1;
    std::optional<bool> Holiday; // dated entries: the day's personal holiday override
};

// The events of other programs: splitting an import, expanding, editing;
// as the functions of icalendar.h of the same names describe them.
struct TIcalendarEventsPart {
    TIcsSplit (*SplitIcs)(std::string_view text, const TIcsBudget &budget);
    TExpansion (*ExpandEvents)(const std::vector<const TStoredEvent *> &events, TDateTime first, TDateTime last,
                               const TIcsBudget &budget);
    std::string (*EditEvent)(const std::string &ics, const TEventEdit &edit);
};
const TIcalendarEventsPart *IcalendarEventsPart();

struct TIcalendarModule {
    // A whole calendar: each entry, and the timed events of its lines.
    std::string (*CalendarIcs)(const std::vector<TIcsEntry> &entries, int leadMinutes, std::time_t stamp);
    // One entry alone, as EntryIcs describes it.
    std::string (*EntryIcs)(const TIcsEntry &entry, std::time_t stamp);
    // As ReadIcs describes it, TIcsError included.
    TIcsContents (*ReadIcs)(std::string_view text, TDateTime first, TDateTime last);
    const TIcalendarEventsPart *Events;
    // As EntryTimedIcs and ReadEntryIcs describe them; `which` names the
    // entry, its Lines are not read.
    std::vector<std::string> (*TimedIcs)(const TIcsEntry &entry, int leadMinutes, std::time_t stamp);
    std::optional<TImportedDay> (*ReadEntry)(std::string_view text, const TIcsEntry &which);
};

inline constexpr const char *kIcalendarModuleFile = "libveltra-icalendar.so";

} // namespace veltra

// The module's one entry point.
extern "C" const veltra::TIcalendarModule *VeltraIcalendarModule();
