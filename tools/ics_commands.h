// veltra-cal's schedule commands: the data folder's schedules to and from an
// iCalendar file, and listed by day, whether or not the calendar is running.
#pragma once

#include "platform/date_time.h"

#include <ctime>
#include <iosfwd>
#include <string>
#include <vector>

namespace veltra {

// Whether `args` (without the program name) asks for one of these commands.
bool IsIcsCommand(const std::vector<std::string> &args);

// "--export-ics FILE [YYYY-MM]", "--import-ics FILE [--into-days]",
// "--schedules YYYY-MM[-DD]" or "--events FIRST LAST" (the events store's
// occurrences on those days, a line a day, for other programs to read) on
// the schedules in `dataFolda`. The stores are read from the disk right
// before they are used and every entry is saved by safe replacement, so what
// the calendar saved a moment before is merged, not overwritten. Returns the
// exit status: 0, 1 for a file that could not be read or written, 2 for a
// usage error.
int RunIcsCommand(const std::vector<std::string> &args, const std::string &dataFolda, TDateTime today, std::time_t now,
                  std::ostream &out, std::ostream &err);

// The lines veltra-cal --help adds for these commands.
void WriteIcsHelp(std::ostream &out);

} // namespace veltra
