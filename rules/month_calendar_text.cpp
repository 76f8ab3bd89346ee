/*
 * Runs the terminal calendar from its arguments to its exit status. RunVeltraCal first answers
 * help and version requests, then either lists the holidays of a range or prints one month. Dates
 * and months given as arguments pass the strict parsers before they reach WriteHolidayList or
 * FormatMonth, and both of those ask IsHoliday day by day. Rejected arguments leave through
 * UsageError with status 2; the other paths end in FinishOutput, which turns a failed stream into
 * status 1. No state is kept between calls.
 */
#include "rules/month_calendar_text.h"

#include "rules/holidays.h"
#include "rules/notation.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace veltra {
namespace {

// A cell holds a number right-aligned in three columns and one column for the marker, so a week
// takes 7 * 4 = 28 columns.
constexpr int kCellWidth = 4;
constexpr int kGridWidth = 7 * kCellWidth;

// These sequences take no columns on the screen, but DisplayWidth would count their characters, so
// add them only to text whose width is already settled.
constexpr const char *kRed = "\033[31m";
constexpr const char *kBlue = "\033[34m";
constexpr const char *kReverse = "\033[7m";
constexpr const char *kReset = "\033[0m";

// The settings' initial weekly holidays: every Sunday and Saturday.
bool IsDefaultWeeklyHoliday(int weekday0)
{
    // Weekdays count from 0 here while DayOfWeek gives 1 for Sunday, so callers subtract 1.
    return weekday0 == 0 || weekday0 == 6;
}

// Indexes without a bounds check: the caller must have tested the length first.
bool AllDigits(const std::string &text, std::size_t from, std::size_t count)
{
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Columns a text takes in a terminal; every non-ASCII character we print is
// a full-width one.
int DisplayWidth(const std::string &text)
{
    // Counts UTF-8 lead bytes and skips continuation bytes (10xxxxxx): "5月" is one ASCII byte and
    // one three-byte character, so 1 + 2 = 3 columns.
    int width = 0;
    for (unsigned char c : text) {
        if (c < 0x80)
            ++width;
        else if ((c & 0xC0) != 0x80)
            width += 2;
    }
    return width;
}

std::string PadRight(const std::string &text, int width)
{
    const int w = DisplayWidth(text);
    // The padding is counted in columns, not bytes. A text that already fills the width comes back
    // whole, not cut.
    return w >= width ? text : text + std::string(width - w, ' ');
}

void TrimRight(std::string &line)
{
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
}

std::string IsoDate(TDateTime date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    char buf[16];
    // Zero padding gives the form that ParseIsoDate reads; ten characters and the final zero fit
    // the buffer.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

void WriteHelp(std::ostream &out)
{
    out << "Usage: veltra-cal [YYYY-MM]\n"
           "       veltra-cal --holidays FROM TO\n"
           "\n"
           "Without arguments, shows the current month; with YYYY-MM, that month:\n"
           "a grid from Sunday to Saturday with national holidays marked \"*\" and\n"
           "weekly holidays (Sunday, Saturday) marked \"+\", then each day's rokuyo,\n"
           "solar term and holiday.\n"
           "\n"
           "--holidays FROM TO   lists every holiday from FROM to TO (YYYY-MM-DD,\n"
           "                     both included, at most "
        << kMaxHolidayRangeYears
        << " years), one per line:\n"
           "                     YYYY-MM-DD<TAB>name\n"
           "--help               shows this text\n"
           "--version            shows the version\n";
}

int UsageError(std::ostream &err, const std::string &message)
{
    err << "veltra-cal: " << message << "\n"
        << "Try 'veltra-cal --help'.\n";
    return 2;
}

// Output that never reached its file is a failure, not an empty success: a
// full disk or a closed pipe must show in the exit code.
int FinishOutput(std::ostream &out, std::ostream &err)
{
    // Buffered text may fail only when it is really written, so the stream's state means little
    // before the flush.
    out.flush();
    if (out)
        return 0;
    err << "veltra-cal: the output could not be written\n";
    return 1;
}

} // namespace

bool ParseIsoDate(const std::string &text, TDateTime &date)
{
    // The length test must stay first, because all the indexing after it relies on ten characters.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !AllDigits(text, 0, 4) || !AllDigits(text, 5, 2) ||
        !AllDigits(text, 8, 2))
        return false;
    // Only digits are left here, so stoi cannot throw; a day that does not exist, such as
    // 2023-02-29, is turned down by TryEncodeDate.
    return TryEncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2)),
                         date);
}

bool ParseYearMonth(const std::string &text, int &year, int &month)
{
    if (text.size() != 7 || text[4] != '-' || !AllDigits(text, 0, 4) || !AllDigits(text, 5, 2))
        return false;
    // Locals keep the caller's values untouched when the range test fails, as for "2024-13".
    const int y = std::stoi(text.substr(0, 4));
    const int m = std::stoi(text.substr(5, 2));
    if (y < 1 || m < 1 || m > 12)
        return false;
    year = y;
    month = m;
    return true;
}

void WriteHolidayList(TDateTime from, TDateTime to, std::ostream &out)
{
    std::string name;
    // A time of day in `from` is dropped, so each step lands on the start of a day; equal bounds
    // still give that one day.
    for (TDateTime d = std::floor(from); d <= to; d += 1) {
        if (IsHoliday(d, name))
            out << IsoDate(d) << '\t' << name << '\n';
    }
}

// Goes over the month twice: the grid pass stores each day's holiday name and the day list reuses
// it. A month that cannot be encoded gives an empty text.
std::string FormatMonth(int year, int month, const TAlmanacLookup &lookup, bool colour, TDateTime today)
{
    TDateTime first = 0;
    if (!TryEncodeDate(year, month, 1, first))
        return {};
    const int days = DaysInMonth(year, month);
    std::string text;

    std::string title = MonthCaptionText(year, month, MonthModeYearMonthKanji);
    const std::string era = EraYearText(first);
    if (!era.empty())
        title += " (" + era + ")";
    // "2024年5月 (令和6年)" takes 19 columns, so (28 - 19) / 2 = 4 spaces centre it. A title wider than
    // the grid would give a negative count, hence the test below.
    const int indent = (kGridWidth - DisplayWidth(title)) / 2;
    text += std::string(indent > 0 ? indent : 0, ' ') + title + "\n";

    std::string header;
    for (int c = 0; c < 7; ++c) {
        const std::string name = WeekdayName(c, WeekDayModeJapanese);
        const char *tint = !colour ? nullptr : c == 0 ? kRed : c == 6 ? kBlue : nullptr;
        // The parentheses join tint and name first; " " + tint would add two pointers and not
        // compile.
        header += tint ? " " + (tint + name + kReset) + " " : " " + name + " ";
    }
    TrimRight(header);
    text += header + "\n";

    // Indexed by the day number itself, so slot 0 stays empty.
    std::vector<std::string> holidayNames(days + 1);
    // Only the first week needs leading blanks: 1 May 2024 is a Wednesday, DayOfWeek gives 4, and
    // (4 - 1) * 4 = 12 spaces come before it.
    std::string line(static_cast<std::size_t>((DayOfWeek(first) - 1) * kCellWidth), ' ');
    for (int day = 1; day <= days; ++day) {
        const TDateTime date = first + (day - 1);
        const int weekday0 = DayOfWeek(date) - 1;
        const bool holiday = IsHoliday(date, holidayNames[day]);
        const bool weekly = IsDefaultWeeklyHoliday(weekday0);

        const std::string number = std::to_string(day);
        // A national holiday wins over a weekly one: Sunday 5 May 2024 is marked "*", not "+".
        const char marker = holiday ? '*' : weekly ? '+' : ' ';
        // The padding goes in before the colour codes, so that reverse video covers the digits
        // alone.
        line += std::string(3 - number.size(), ' ');
        if (colour) {
            // Holidays and Sundays in red, Saturdays in blue, as on a wall calendar.
            const char *tint = holiday || weekday0 == 0 ? kRed : weekday0 == 6 ? kBlue : nullptr;
            const bool isToday = date == std::floor(today);
            if (tint)
                line += tint;
            if (isToday)
                line += kReverse;
            line += number;
            if (tint || isToday)
                line += kReset;
        } else {
            line += number;
        }
        line += marker;
        // The last day closes its line too, as a month need not end on a Saturday.
        if (weekday0 == 6 || day == days) {
            TrimRight(line);
            text += line + "\n";
            line.clear();
        }
    }

    text += "\n* 祝日・振替休日・国民の休日  + 週休日(日・土)\n\n";
    for (int day = 1; day <= days; ++day) {
        const TDateTime date = first + (day - 1);
        // Calling an empty std::function would throw, so without a lookup the almanac columns just
        // stay blank.
        const TDayAlmanac almanac = lookup ? lookup(date) : TDayAlmanac{};
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%2d日(%s) ", day,
                      WeekdayName(DayOfWeek(date) - 1, WeekDayModeJapanese).c_str());
        // Two full-width characters fill 4 of the 5 columns and three fill 6 of the 7, which
        // leaves a space before the next column.
        std::string row = prefix + PadRight(almanac.Rokuyo, 5) + PadRight(almanac.Sekki, 7) + holidayNames[day];
        TrimRight(row);
        text += row + "\n";
    }
    return text;
}

int RunVeltraCal(const std::vector<std::string> &args, TDateTime today, const TAlmanacLookup &lookup, bool colour,
                 std::ostream &out, std::ostream &err)
{
    // Looks through all arguments before judging them, so "--holidays --help" shows the help
    // instead of an error.
    for (const std::string &arg : args) {
        if (arg == "--help" || arg == "-h") {
            WriteHelp(out);
            return FinishOutput(out, err);
        }
        if (arg == "--version") {
            out << "veltra-cal " VELTRA_VERSION "\n";
            return FinishOutput(out, err);
        }
    }

    if (!args.empty() && args[0] == "--holidays") {
        if (args.size() != 3)
            return UsageError(err, "--holidays needs two dates, FROM and TO");
        TDateTime from = 0, to = 0;
        if (!ParseIsoDate(args[1], from))
            return UsageError(err, "not a date (YYYY-MM-DD): '" + args[1] + "'");
        if (!ParseIsoDate(args[2], to))
            return UsageError(err, "not a date (YYYY-MM-DD): '" + args[2] + "'");
        if (from > to)
            return UsageError(err, "FROM " + args[1] + " is after TO " + args[2]);
        int fy, fm, fd;
        DecodeDate(from, fy, fm, fd);
        // From 2000-02-29 the target year 3000 has no 29 February; encoding that day would fail
        // and skip the check. A range ending exactly on the limit is accepted.
        TDateTime limit = 0;
        // A range from 29 February is measured to 28 February; past the
        // year 9999 no date can exceed the limit anyway.
        if (TryEncodeDate(fy + kMaxHolidayRangeYears, fm, fm == 2 && fd == 29 ? 28 : fd, limit) && to > limit)
            return UsageError(err, "range longer than " + std::to_string(kMaxHolidayRangeYears) + " years");
        WriteHolidayList(from, to, out);
        return FinishOutput(out, err);
    }

    // The empty list must be handled first, because the later branches read args[0].
    int year = 0, month = 0, day = 0;
    if (args.empty()) {
        DecodeDate(today, year, month, day);
    } else if (args.size() == 1 && !args[0].empty() && args[0][0] != '-') {
        if (!ParseYearMonth(args[0], year, month))
            return UsageError(err, "not a month (YYYY-MM): '" + args[0] + "'");
    } else if (args[0].empty()) {
        return UsageError(err, "empty argument: give a month as YYYY-MM, or none for this month");
    } else if (args[0].size() > 1 && args[0][0] == '-') {
        return UsageError(err, "unknown option '" + args[0] + "'");
    } else {
        return UsageError(err, "too many arguments");
    }
    out << FormatMonth(year, month, lookup, colour, today);
    return FinishOutput(out, err);
}

} // namespace veltra
