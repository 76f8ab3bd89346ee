// Japanese national holidays: the holiday table, the equinox formulas, the
// substitute holidays and the citizens' holiday. Pure functions, no state.
// Weekly holidays and the user's own holiday marks are the callers' business.
#pragma once

#include "platform/date_time.h"

#include <string>

namespace veltra {

// The full test: table, substitute holidays and the citizens' holiday.
// `name` is cleared first and is non-empty exactly when the result is true.
// The time of day of `date` is ignored.
bool IsHoliday(TDateTime date, std::string &name);

// The holiday table alone. `name` is cleared first.
bool IsNationalHoliday(TDateTime date, std::string &name);

// The n-th day with the given weekday (1 = Sunday ... 7 = Saturday) of the
// month; 0 when that day does not exist.
TDateTime NthWeekdayOfMonth(int year, int month, int n, int weekday);

// Number of Gregorian leap years y with firstYear <= y <= lastYear; 0 when
// lastYear < firstYear.
int CountLeapYears(int firstYear, int lastYear);

// The equinox holidays of a year by the long-standing approximation; no year
// limit (the holiday table decides from which year they count).
TDateTime VernalEquinoxDay(int year);
TDateTime AutumnalEquinoxDay(int year);

} // namespace veltra
