// What a month grid draws for one day, read from the schedule store.
#pragma once

#include "model/day_cell.h"
#include "model/day_event.h"
#include "platform/date_time.h"
#include "schedules/event_store.h" // FirstDayOf, LastDayOf

#include <string>
#include <vector>

namespace veltra {

class TScheduleStore;

// First schedule line of a day, with " 他" when more lines follow.
std::string FirstLineText(const std::vector<std::string> &lines);

// The day colour comes from the month's first dated record only; the mark and
// the line from the first record that holds the day; a yearly entry's colour,
// mark and lines win over the dated ones when it has them. A personal
// override is the first record of the month holding the day.
TDayCellData DayCellFromStore(const TScheduleStore &store, TDateTime date);
// The same with other programs' events of the day after the day's own
// lines, in the order given.
TDayCellData DayCellFromStore(const TScheduleStore &store, TDateTime date, const std::vector<TEventOccurrence> &events);

// An event as one line of `day`: its title, after its time on the day it
// starts ("[10:00] 会議"), as the day's own lines write a time.
std::string EventLine(const TEventOccurrence &o, TDateTime day);

} // namespace veltra
