#include "tools/ics_commands.h"

#include "platform/atomic_file.h"
#include "rules/month_calendar_text.h"
#include "schedules/event_store.h"
#include "schedules/icalendar.h"
#include "schedules/schedule_store.h"
#include "settings/config_keys.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"

#include <ostream>
#include <stdexcept>

namespace veltra {
namespace {

int UsageError(std::ostream &err, const std::string &message)
{
    err << "veltra-cal: " << message << "\n"
        << "Try 'veltra-cal --help'.\n";
    return 2;
}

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
    case TReadStatus::Missing:
        throw TFileError(ENOENT, file);
    case TReadStatus::TooLarge:
        throw TFileError(EFBIG, file);
    case TReadStatus::Failed:
        throw TFileError(error, file);
    }
    // Refused before anything is made: a file that is no calendar leaves no
    // data folder behind.
    const TIcsSplit split = SplitIcs(ics);
    std::string why;
    if (!CreateDataFolder(dataFolda, &why)) {
        err << "veltra-cal: " << why << "\n";
        return 1;
    }
    // Read as late as possible: whatever the calendar saved up to now is
    // merged with, never replaced.
    TScheduleStore store = LoadStore(dataFolda);
    TEventStore events(dataFolda);
    events.Load();
    TIcsImportOptions options;
    options.IntoDayTexts = intoDayTexts;
    out << ImportReportText(ImportIcs(split, store, events, options)) << "\n";
    return 0;
}

} // namespace

bool IsIcsCommand(const std::vector<std::string> &args)
{
    return !args.empty() && (args[0] == "--export-ics" || args[0] == "--import-ics");
}

int RunIcsCommand(const std::vector<std::string> &args, const std::string &dataFolda, TDateTime, std::time_t now,
                  std::ostream &out, std::ostream &err)
{
    try {
        if (args.at(0) == "--export-ics") {
            if (args.size() < 2 || args.size() > 3)
                return UsageError(err, "--export-ics needs FILE and may take YYYY-MM");
            std::optional<TYearMonth> month;
            if (args.size() == 3) {
                TYearMonth ym;
                if (!ParseYearMonth(args[2], ym.Year, ym.Month))
                    return UsageError(err, "not a month (YYYY-MM): '" + args[2] + "'");
                month = ym;
            }
            return Export(args[1], month, dataFolda, now, out);
        }
        const bool intoDayTexts = args.size() == 3 && args[2] == "--into-days";
        if (args.size() != 2 && !intoDayTexts)
            return UsageError(err, "--import-ics needs one FILE and may take --into-days");
        return Import(args[1], intoDayTexts, dataFolda, out, err);
    } catch (const TIcsError &e) {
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
           "                     event)\n";
}

} // namespace veltra
