// The terminal calendar's text: a month as a grid with its holidays, rokuyo
// and solar terms, and the plain holiday list. The almanac is reached through
// a function so that the text can be built and checked without the library.
#pragma once

#include "platform/date_time.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace veltra {

struct TDayAlmanac {
    std::string Rokuyo;
    std::string Sekki;
};

using TAlmanacLookup = std::function<TDayAlmanac(TDateTime)>;

// Strict "YYYY-MM-DD" of a real date; false leaves `date` alone.
bool ParseIsoDate(const std::string &text, TDateTime &date);

// Strict "YYYY-MM" with year 1-9999 and month 1-12.
bool ParseYearMonth(const std::string &text, int &year, int &month);

// Longest range --holidays accepts, so a typo in a year cannot keep it busy.
inline constexpr int kMaxHolidayRangeYears = 1000;

// One line per holiday from `from` to `to`, both included:
// "YYYY-MM-DD<TAB>name".
void WriteHolidayList(TDateTime from, TDateTime to, std::ostream &out);

// The month as a grid, Sunday first, holidays marked "*" and weekly holidays
// (Sunday and Saturday) "+", then one line per day with its rokuyo, solar
// term and holiday. `colour` adds terminal colours and highlights `today`.
std::string FormatMonth(int year, int month, const TAlmanacLookup &lookup, bool colour, TDateTime today);

// The whole program behind main(): arguments without the program name.
// Returns the exit status: 0, or 2 for bad arguments (message on `err`).
int RunVeltraCal(const std::vector<std::string> &args, TDateTime today, const TAlmanacLookup &lookup, bool colour,
                 std::ostream &out, std::ostream &err);

} // namespace veltra
