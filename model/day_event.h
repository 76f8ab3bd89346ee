// One occurrence of another program's event on the days it touches, as the
// cells, the day popup, the alarms and the search show it. The events
// themselves are kept whole in the schedules' events store; this is what
// their expansion for the shown days gives.
#pragma once

#include "platform/date_time.h"

#include <optional>
#include <string>

namespace veltra {

// One occurrence of an event, as the calendar shows it. Times are the
// machine's local time, converted from the zone the object names.
struct TEventOccurrence {
    std::string Key;          // TStoredEvent::Key
    std::string RecurrenceId; // empty for a single event; the occurrence's RECURRENCE-ID value otherwise
    TDateTime Start = 0;
    TDateTime End = 0; // exclusive; an all-day event of one day ends the next midnight
    bool AllDay = false;
    bool Recurring = false;
    std::string Summary, Location, Description; // UTF-8
    // The first VALARM's lead before the start, when it has one the
    // program can keep; otherwise the program's own lead applies.
    std::optional<int> AlarmLeadMinutes;
    bool operator==(const TEventOccurrence &) const = default;
};

} // namespace veltra
