/*
 * Carries out the schedule commands of the command line. RunIcsCommand checks the arguments and
 * hands over to Export, Import, List or ListEvents, and each of these loads the stores it needs
 * from the data folder itself, so nothing is shared between them. Wrong arguments return 2 before
 * a store is read. Failures further down travel as exceptions to RunIcsCommand, which prints one
 * message and returns 1. Results go to out and complaints to err, so redirected output holds only
 * the data.
 */
#include "tools/ics_commands.h"

#include "platform/atomic_file.h"
#include "rules/month_calendar_text.h"
#include "schedules/event_store.h"
#include "schedules/icalendar.h"
#include "schedules/schedule_store.h"
#include "settings/config_keys.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <stdexcept>

namespace veltra {
namespace {

// Returns the status as well as printing, so that a failed check is a single return statement in
// RunIcsCommand.
int UsageError(std::ostream &err, const std::string &message)
{
    err << "veltra-cal: " << message << "\n"
        << "Try 'veltra-cal --help'.\n";
    return 2;
}

// Each call reads the ini file again, so the store is a picture of the disk at that moment; code
// that writes back has to call this late.
TScheduleStore LoadStore(const std::string &dataFolda)
{
    TScheduleStore store(dataFolda);
    store.Load(TIniFile(ConfigIniPath(dataFolda)));
    return store;
}

int Export(const std::string &file, std::optional<TYearMonth> month, const std::string &dataFolda, std::time_t now,
           std::ostream &out)
{
    const TIniFile ini(ConfigIniPath(dataFolda));
    const TScheduleStore store = LoadStore(dataFolda);
    const std::string ics = ExportIcs(store, Read(ini, kScheduleAlarmTime), now, month);
    if (file == "-") {
        out << ics;
        // Buffered text may fail only when it is really written, on a full disk for instance, so
        // the stream is flushed before its state decides the status.
        out.flush();
        return out ? 0 : 1;
    }
    WriteFileAtomically(file, ics);
    return 0;
}

int Import(const std::string &file, bool intoDayTexts, const std::string &dataFolda, std::ostream &out,
           std::ostream &err)
{
    std::string ics;
    int error = 0;
    switch (ReadFileBounded(file, ics, kMaxFileBytes, &error)) {
    case TReadStatus::Ok:
        break;
    // Missing and TooLarge get their errno here; only Failed relies on the number ReadFileBounded
    // left in error.
    case TReadStatus::Missing:
        throw TFileError(ENOENT, file);
    case TReadStatus::TooLarge:
        throw TFileError(EFBIG, file);
    case TReadStatus::Failed:
        throw TFileError(error, file);
    }
    // Refused before anything is made: a file that is no calendar leaves no
    // data folder behind.
    TIcsImportOptions options;
    options.IntoDayTexts = intoDayTexts;
    const TIcsSplit split = SplitIcs(ics, options.Budget);
    std::string why;
    if (!CreateDataFolder(dataFolda, &why)) {
        err << "veltra-cal: " << why << "\n";
        return 1;
    }
    // Read as late as possible: whatever the calendar saved up to now is
    // merged with, never replaced.
    TScheduleStore store = LoadStore(dataFolda);
    // The import needs both stores, because an entry can end up in the day texts or among the
    // events.
    TEventStore events(dataFolda);
    events.Load();
    out << ImportReportText(ImportIcs(split, store, events, options)) << "\n";
    return 0;
}

std::string Clock(TDateTime t)
{
    // The fraction of a TDateTime is the part of the day gone by: 0.75 * 1440 gives 1080 minutes,
    // "18:00". Taking off the floor keeps the fraction from being negative for dates below zero.
    // Rounding can reach 1440, as 23:59:40 does, and the remainder turns that into "00:00" instead
    // of "24:00".
    const int minutes = static_cast<int>(std::lround((t - std::floor(t)) * 1440)) % 1440;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes / 60, minutes % 60);
    return buf;
}

std::string IsoDate(TDateTime day)
{
    int y, m, d;
    DecodeDate(day, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

// How an occurrence reads on one of its days.
std::string EventLine(const TEventOccurrence &o, TDateTime day)
{
    // A timed occurrence from 22:00 to 02:00 reads "22:00-02:00" on its first day; on a later day
    // the times give way to the mark for a continuation.
    std::string line = "  * ";
    if (o.AllDay)
        line += "終日 ";
    else if (day == FirstDayOf(o))
        line += Clock(o.Start) + "-" + Clock(o.End) + " ";
    else
        line += "(続き) ";
    line += o.Summary;
    if (!o.Location.empty())
        line += " (" + o.Location + ")";
    return line;
}

// The day texts and other programs' events of first..last, day by day;
// days without either are left out.
int List(TDateTime first, TDateTime last, const std::string &dataFolda, std::ostream &out, std::ostream &err)
{
    const TScheduleStore store = LoadStore(dataFolda);
    TEventStore events(dataFolda);
    events.Load();
    // Damaged entries, and the skipped events further down, are only warnings: the listing goes
    // on, and the status depends on the output stream alone.
    for (const std::string &name : events.Damaged)
        err << "veltra-cal: " << events.Folder() << "/" << name << ": 読めない予定です\n";
    // These are pointers to the events the store holds, so the store must outlive them and stay
    // unchanged while they are in use.
    std::vector<const TStoredEvent *> all;
    for (const auto &[key, event] : events.All())
        all.push_back(&event);
    TExpansion expansion;
    if (!all.empty())
        expansion = ExpandEvents(all, first, last);
    for (const TEventSkip &skip : expansion.Skipped)
        err << "veltra-cal: " << skip.What << ": " << skip.Why << "\n";
    // The days refer to occurrences by pointer, so expansion has to stay alive until the last line
    // is printed.
    const auto byDay = OccurrencesByDay(expansion, first, last);
    // Both ends are included, so a single day is asked for with first equal to last. Whole days
    // are exact in a TDateTime, which is what lets the stepped value be looked up as a key in
    // byDay.
    for (TDateTime day = first; day <= last; day += 1) {
        const TLineList lines = store.OneDaySchedule(day);
        const auto shown = byDay.find(day);
        if (lines.empty() && shown == byDay.end())
            continue;
        out << IsoDate(day) << "\n";
        for (const std::string &line : lines)
            out << "  " << line << "\n";
        if (shown != byDay.end())
            for (const TEventOccurrence *o : shown->second)
                out << EventLine(*o, day) << "\n";
    }
    out.flush();
    return out ? 0 : 1;
}

// Keeps a title or message from breaking the line format of ListEvents. Each tab or line break
// becomes one space, so a CR LF pair leaves two.
std::string OneLine(std::string text)
{
    for (char &c : text)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return text;
}

// Every day of first..last that an occurrence of the events store touches,
// one line each, for other programs to read: the day, the start time on its
// first day when the occurrence is timed (empty otherwise) and the title.
int ListEvents(TDateTime first, TDateTime last, const std::string &dataFolda, std::ostream &out, std::ostream &err)
{
    TEventStore events(dataFolda);
    events.Load();
    std::vector<const TStoredEvent *> all;
    for (const auto &[key, event] : events.All())
        all.push_back(&event);
    // Kept in a variable of its own because the loop works with pointers to occurrences; a
    // temporary passed within the loop's head could be gone before the first round.
    const TExpansion expansion = all.empty() ? TExpansion{} : ExpandEvents(all, first, last);
    // Both tabs are written even when the time is empty, so the title is the third field on each
    // line. An occurrence that began before first shows no time on any of the days listed.
    for (const auto &[day, shown] : OccurrencesByDay(expansion, first, last))
        for (const TEventOccurrence *o : shown)
            out << IsoDate(day) << '\t' << (!o->AllDay && day == FirstDayOf(*o) ? Clock(o->Start) : "") << '\t'
                << OneLine(o->Summary) << '\n';
    for (const TEventSkip &skip : expansion.Skipped)
        err << "veltra-cal: " << OneLine(skip.What) << ": " << OneLine(skip.Why) << "\n";
    out.flush();
    return out ? 0 : 1;
}

} // namespace

bool IsIcsCommand(const std::vector<std::string> &args)
{
    // Only the first argument counts, so a known command with wrong arguments still reaches
    // RunIcsCommand and gets its usage error. A name added here needs a branch there too, since
    // whatever is left at the end of that function is treated as an import.
    return !args.empty() && (args[0] == "--export-ics" || args[0] == "--import-ics" || args[0] == "--schedules" ||
                             args[0] == "--events");
}

int RunIcsCommand(const std::vector<std::string> &args, const std::string &dataFolda, TDateTime, std::time_t now,
                  std::ostream &out, std::ostream &err)
{
    try {
        if (args.at(0) == "--export-ics") {
            if (args.size() < 2 || args.size() > 3)
                return UsageError(err, "--export-ics needs FILE and may take YYYY-MM");
            // Stays empty without a third argument, and the export is then not limited to one
            // month.
            std::optional<TYearMonth> month;
            if (args.size() == 3) {
                TYearMonth ym;
                if (!ParseYearMonth(args[2], ym.Year, ym.Month))
                    return UsageError(err, "not a month (YYYY-MM): '" + args[2] + "'");
                month = ym;
            }
            return Export(args[1], month, dataFolda, now, out);
        }
        if (args[0] == "--schedules") {
            TDateTime day;
            TYearMonth ym;
            if (args.size() != 2)
                return UsageError(err, "--schedules needs YYYY-MM or YYYY-MM-DD");
            if (ParseIsoDate(args[1], day))
                return List(day, day, dataFolda, out, err);
            // A month becomes its first to its last day: 2024-02 lists 2024-02-01 to 2024-02-29.
            if (ParseYearMonth(args[1], ym.Year, ym.Month))
                return List(EncodeDate(ym.Year, ym.Month, 1),
                            EncodeDate(ym.Year, ym.Month, DaysInMonth(ym.Year, ym.Month)), dataFolda, out, err);
            return UsageError(err, "not a month or a day: '" + args[1] + "'");
        }
        if (args.at(0) == "--events") {
            TDateTime first = 0, last = 0;
            // The order matters: the count is checked before the arguments are indexed, and the
            // days are compared only once both have been parsed. Equal days are accepted.
            if (args.size() != 3 || !ParseIsoDate(args[1], first) || !ParseIsoDate(args[2], last) || last < first)
                return UsageError(err, "--events needs FIRST and LAST days (YYYY-MM-DD)");
            return ListEvents(first, last, dataFolda, out, err);
        }
        const bool intoDayTexts = args.size() == 3 && args[2] == "--into-days";
        // A third argument other than --into-days leaves intoDayTexts false, so it is refused here
        // along with a missing FILE.
        if (args.size() != 2 && !intoDayTexts)
            return UsageError(err, "--import-ics needs one FILE and may take --into-days");
        return Import(args[1], intoDayTexts, dataFolda, out, err);
    } catch (const TIcsError &e) {
        // The file name is added here because the error is about its contents. args[1] exists, as
        // each branch checks the argument count before it starts any work.
        err << "veltra-cal: " << args[1] << ": " << e.what() << "\n";
    } catch (const std::exception &e) {
        err << "veltra-cal: " << e.what() << "\n";
    }
    return 1;
}

void WriteIcsHelp(std::ostream &out)
{
    out << "--export-ics FILE [YYYY-MM]\n"
           "                     writes the schedules (or one month's) to FILE as\n"
           "                     iCalendar; FILE \"-\" is the standard output\n"
           "--import-ics FILE [--into-days]\n"
           "                     imports the events of FILE: the schedules this\n"
           "                     program exported back into the days, other programs'\n"
           "                     events as events; with --into-days those become lines\n"
           "                     of the days they fall on (a rule without end stays an\n"
           "                     event)\n"
           "--schedules YYYY-MM[-DD]\n"
           "                     lists the day texts and other programs' events of the\n"
           "                     month or the day\n"
           "--events FIRST LAST  lists other programs' events on the days FIRST to LAST\n"
           "                     (YYYY-MM-DD): day, start time, title, one line a day\n";
}

} // namespace veltra
