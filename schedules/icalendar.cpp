/*
 * Joins the schedule store and the events store to an iCalendar module found at run time: the
 * module reads, writes, expands and edits calendar text, while the code here chooses what goes out
 * and merges what comes in. An export gathers the entries the store shows and hands them over as
 * pointers. An import is split first; this program's own entries are merged into the days, and
 * other events become either lines of the days they touch or records of the events store. Calls
 * that need the module throw TIcsError when it is absent.
 */
#include "schedules/icalendar.h"

#include "platform/module_loader.h"
#include "schedules/icalendar_module.h"
#include "schedules/schedule_alarm.h"
#include "schedules/schedule_store.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

// Defined when the module's code is linked into the program itself.
extern "C" const veltra::TIcalendarModule *VeltraIcalendarModule() __attribute__((weak));

namespace veltra {
namespace {

// The static is set by the first call, and later calls return the same pointer, null included. The
// weak symbol's address is null when nothing linked in defines it.
const TIcalendarModule *Loaded()
{
    // Tried once: a missing module stays missing for the run.
    static const TIcalendarModule *const module = LoadModule(
        VeltraIcalendarModule, kIcalendarModuleFile, "VeltraIcalendarModule", "no iCalendar export, import or sync");
    return module;
}

// Turns a missing module into an exception, so that callers can use the reference without a test.
// Loaded() is the way to ask without a throw.
const TIcalendarModule &Module()
{
    if (const TIcalendarModule *m = Loaded())
        return *m;
    throw TIcsError(std::string("iCalendar の部品 (") + kIcalendarModuleFile + ") が見つかりません。");
}

// Adds to `base` the lines of `imported` that `shown` does not yet hold as
// often; returns how many were added.
int AddMissing(TLineList &base, TLineList shown, const TLineList &imported)
{
    // The keys are views into `shown` and `imported`, which both outlive the maps. Views into
    // `base` would dangle as soon as push_back moved its strings.
    std::map<std::string_view, int> have;
    for (const auto &line : shown)
        ++have[line];
    std::map<std::string_view, int> want;
    int added = 0;
    for (const auto &line : imported) {
        // Compares counts, not mere presence: with "A" shown once and "A", "A", "B" imported, the
        // first "A" is passed over (1 against 1), the second is added (2 against 1) and so is "B"
        // (1 against 0), giving 2.
        if (++want[line] > have[line]) {
            base.push_back(line);
            ++have[line];
            ++added;
        }
    }
    return added;
}

void MergeYearly(TScheduleStore &store,
                 const std::pair<const std::pair<std::uint16_t, std::uint16_t>, TImportedDay> &item,
                 TImportSummary &summary)
{
    const auto &[monthDay, imported] = item;
    const auto [m, d] = monthDay;
    // Must come before the look-up below, so that the merge starts from the entry as the files
    // hold it now.
    store.TakeEntryFromDisk(m, d);
    const TAllwaysSchedule *existing = store.FindYearlyEntry(m, d);
    if (!existing) {
        TLineList lines;
        // With nothing shown, AddMissing takes each line as well, repeated ones included, so the
        // count is that of the imported lines either way.
        const int added =
            imported.Exact ? static_cast<int>((lines = imported.Lines).size()) : AddMissing(lines, {}, imported.Lines);
        store.SaveYearlyEntry(m, d, LinesToText(lines), imported.MarkNo, imported.DayBackColor);
        ++summary.DaysChanged;
        summary.LinesAdded += added;
        return;
    }
    TLineList lines = existing->SL;
    const int added = AddMissing(lines, existing->SL, imported.Lines);
    // A mark of 0 and a colour of -1 mean none. A day with mark 0 takes an imported 3; a day with
    // mark 2 keeps its 2.
    const std::int32_t mark = existing->MarkNo != 0 ? existing->MarkNo : imported.MarkNo;
    const std::int32_t colour = existing->DayBackColor != -1 ? existing->DayBackColor : imported.DayBackColor;
    // Nothing new means no save and no count, which is what makes a repeated import leave the
    // entry alone.
    if (added == 0 && mark == existing->MarkNo && colour == existing->DayBackColor)
        return;
    store.SaveYearlyEntry(m, d, LinesToText(lines), mark, colour);
    ++summary.DaysChanged;
    summary.LinesAdded += added;
}

void MergeDay(TScheduleStore &store, const std::pair<const TDateTime, TImportedDay> &item, TImportSummary &summary)
{
    const auto &[day, imported] = item;
    store.TakeEntryFromDisk(day);
    // An override the day lacks is taken; one it has stays.
    if (imported.Holiday && !store.FindPersonalHoliday(day)) {
        store.SavePersonalHoliday(day, *imported.Holiday);
        ++summary.DaysChanged;
    }
    const auto ref = store.FindDayEntry(day);
    // An import that carries only a holiday is finished here, without an empty day entry being
    // made for it. An exact empty entry without a holiday goes on and is saved below.
    if (!ref && imported.Exact && imported.Lines.empty() && imported.MarkNo == 0 && imported.DayBackColor == -1 &&
        imported.Holiday)
        return;
    // The text is taken whole, without asking OneDaySchedule, so a line the day already shows from
    // elsewhere is not dropped from it.
    if (!ref && imported.Exact) {
        store.SaveDayEntry(day, LinesToText(imported.Lines), imported.MarkNo, imported.DayBackColor);
        ++summary.DaysChanged;
        summary.LinesAdded += static_cast<int>(imported.Lines.size());
        return;
    }
    // A record holds several days in parallel arrays, and K is the day's index in each of them.
    // The line list is copied, so the store's own stays untouched until the save.
    TLineList lines = ref ? ref->Record->SL[ref->K] : TLineList{};
    const std::int32_t oldMark = ref ? ref->Record->MarkNo[ref->K] : 0;
    const std::int32_t oldColour = ref ? ref->Record->DayBackColor[ref->K] : -1;
    // The two lists differ on purpose: lines are compared with everything the day shows, but added
    // to the day's own entry only.
    const int added = AddMissing(lines, store.OneDaySchedule(day), imported.Lines);
    const std::int32_t mark = oldMark != 0 ? oldMark : imported.MarkNo;
    const std::int32_t colour = oldColour != -1 ? oldColour : imported.DayBackColor;
    if (added == 0 && mark == oldMark && colour == oldColour && ref)
        return;
    // Without an entry the old mark and colour are 0 and -1, so this too means that the import
    // brings nothing, and no empty entry is created.
    if (!ref && added == 0 && mark == 0 && colour == -1)
        return;
    store.SaveDayEntry(day, LinesToText(lines), mark, colour);
    ++summary.DaysChanged;
    summary.LinesAdded += added;
}

// Module() throws before the pointer is followed when there is no module; a loaded module is
// expected to have its Events part set.
const TIcalendarEventsPart &Events()
{
    return *Module().Events;
}

// The lines of other programs' events on the days they touch, at most one
// line an event a day: the start day's with the time, so that the alarm
// watches it. Events that cannot be lines (no title) stay out.
void AddOccurrenceLines(const TExpansion &expansion, TIcsContents &contents)
{
    // Keyed by event and day, so an event that occurs twice in one day gives the line of whichever
    // occurrence comes first in the list; ExpandEvents sorts them by start. The views point into
    // `expansion`.
    std::set<std::pair<std::string_view, TDateTime>> done;
    for (const TEventOccurrence &o : expansion.Occurrences) {
        const TDateTime startDay = FirstDayOf(o), lastDay = LastDayOf(o);
        // A title that already holds a time keeps it and gets no second one in front.
        const bool hasTime = !ScheduledTimesInLine(o.Summary).empty();
        for (TDateTime day = startDay; day <= lastDay; day += 1) {
            if (!done.insert({o.Key, day}).second)
                continue;
            std::string line = o.Summary;
            if (!o.AllDay && day == startDay && !hasTime) {
                // A TDateTime counts in days, so the fraction times 1440 is minutes: 09:30 is
                // 0.39583, which rounds to 570 and prints as [09:30]. Rounding absorbs the inexact
                // fraction, and the remainder keeps a start rounded up to 1440 from printing as
                // 24:00.
                const int minutes = static_cast<int>(std::lround((o.Start - startDay) * 1440)) % 1440;
                char time[16];
                std::snprintf(time, sizeof time, "[%02d:%02d] ", minutes / 60, minutes % 60);
                line = time + line;
            }
            // A day created here has the defaults of TImportedDay (not exact, mark 0, colour -1,
            // no holiday), so MergeDay can only add lines to it.
            contents.Days[day].Lines.push_back(std::move(line));
        }
    }
}

void AddSummary(TImportSummary &into, const TImportSummary &more)
{
    into.DaysChanged += more.DaysChanged;
    into.LinesAdded += more.LinesAdded;
}

} // namespace

// Uses the same single attempt as the other calls, so the answer does not change during the run.
bool IcalendarAvailable()
{
    return Loaded() != nullptr;
}

std::string ExportIcs(const TScheduleStore &store, int leadMinutes, std::time_t stamp, std::optional<TYearMonth> month)
{
    // The entries point at the store's own line lists, so the store must not change before
    // CalendarIcs returns.
    std::vector<TIcsEntry> entries;
    std::set<std::pair<int, int>> yearlyDone;
    for (const auto &r : store.AllwaysSchedule) {
        if (!IsValidDate(kYearlyBaseYear, r.Month, r.Day) || (month && r.Month != month->Month))
            continue;
        // Only the first of several records for one day is ever shown.
        if (!yearlyDone.insert({r.Month, r.Day}).second)
            continue;
        entries.push_back({true, kYearlyBaseYear, r.Month, r.Day, &r.SL, r.MarkNo, r.DayBackColor, std::nullopt});
    }

    // Shared by both loops below: a day exported with its entry already carries its holiday and
    // must not get a second event from the holiday records.
    std::set<TDateTime> daysDone;
    for (const auto &r : store.Schedule) {
        for (std::size_t k = 0; k < r.Date.size(); ++k) {
            int y, m, d;
            DecodeDate(r.Date[k], y, m, d);
            if (!IsValidDate(y, m, d) || (month && (y != month->Year || m != month->Month)))
                continue;
            // What the calendar shows for the day: the first entry found.
            const auto ref = store.FindDayEntry(r.Date[k]);
            // The insert stands last in the chain, so a record that the calendar does not show
            // never marks its day as done.
            if (!ref || ref->Record != &r || ref->K != k || !daysDone.insert(r.Date[k]).second)
                continue;
            entries.push_back(
                {false, y, m, d, &r.SL[k], r.MarkNo[k], r.DayBackColor[k], store.FindPersonalHoliday(r.Date[k])});
        }
    }
    // A personal holiday is carried by the day's event, also where the day
    // has no entry.
    static const TLineList noLines;
    // The value comes from FindPersonalHoliday, not from the record at hand, so a date held by
    // several records is exported once, with the value the store goes by.
    for (const auto &r : store.PersonalHoliday) {
        for (std::size_t k = 0; k < r.Date.size(); ++k) {
            int y, m, d;
            DecodeDate(r.Date[k], y, m, d);
            if (!IsValidDate(y, m, d) || (month && (y != month->Year || m != month->Month)) ||
                !daysDone.insert(r.Date[k]).second)
                continue;
            if (const auto value = store.FindPersonalHoliday(r.Date[k]))
                entries.push_back({false, y, m, d, &noLines, 0, -1, value});
        }
    }
    return Module().CalendarIcs(entries, leadMinutes, stamp);
}

namespace {

// Keeps only the pointer to `lines`, which the caller must hold until the module has returned. A
// yearly entry takes the base year in place of the day's own and drops the holiday, which belongs
// to a single date.
TIcsEntry Which(bool yearly, TDateTime day, const TLineList *lines, std::int32_t mark = 0, std::int32_t colour = -1,
                std::optional<bool> holiday = std::nullopt)
{
    int y, m, d;
    DecodeDate(day, y, m, d);
    if (yearly)
        y = kYearlyBaseYear;
    return {yearly, y, m, d, lines, mark, colour, yearly ? std::nullopt : holiday};
}

} // namespace

std::string EntryIcs(bool yearly, TDateTime day, const TLineList &lines, std::int32_t mark, std::int32_t colour,
                     std::time_t stamp, std::optional<bool> holiday)
{
    return Module().EntryIcs(Which(yearly, day, &lines, mark, colour, holiday), stamp);
}

std::vector<std::string> EntryTimedIcs(bool yearly, TDateTime day, const TLineList &lines, int leadMinutes,
                                       std::time_t stamp)
{
    return Module().TimedIcs(Which(yearly, day, &lines), leadMinutes, stamp);
}

// The entry passed along only says which day is meant; its line list is empty, not null.
std::optional<TImportedDay> ReadEntryIcs(std::string_view text, bool yearly, TDateTime day)
{
    static const TLineList noLines;
    return Module().ReadEntry(text, Which(yearly, day, &noLines));
}

// Only reads: nothing reaches a store until the result is given to MergeIcs.
TIcsContents ReadIcs(std::string_view text, TDateTime first, TDateTime last)
{
    return Module().ReadIcs(text, first, last);
}

TImportSummary MergeIcs(TScheduleStore &store, const TIcsContents &contents)
{
    TImportSummary summary;
    // In pieces, each under one take of the data folder's lock with one
    // write of the settings file, so that the calendar's own saves wait for
    // a piece, not for the whole import. Each day is merged into what its
    // files hold at that moment.
    constexpr std::size_t kDaysPerPiece = 256;
    // Both iterators live outside the function passed to SaveTogether, so each piece goes on where
    // the last one stopped. The loop ends only because every call runs that function and moves
    // them.
    auto yearly = contents.Yearly.begin();
    auto dated = contents.Days.begin();
    while (yearly != contents.Yearly.end() || dated != contents.Days.end()) {
        store.SaveTogether([&] {
            for (std::size_t n = 0; n < kDaysPerPiece; ++n) {
                // Yearly entries go first, and a piece may hold both kinds: 300 yearly and 10
                // dated entries make one piece of 256 and one of 44 and 10.
                if (yearly != contents.Yearly.end())
                    MergeYearly(store, *yearly++, summary);
                else if (dated != contents.Days.end())
                    MergeDay(store, *dated++, summary);
                else
                    break;
            }
        });
    }
    return summary;
}

TIcsSplit SplitIcs(std::string_view text, const TIcsBudget &budget)
{
    return Events().SplitIcs(text, budget);
}

TExpansion ExpandEvents(const std::vector<const TStoredEvent *> &events, TDateTime first, TDateTime last,
                        const TIcsBudget &budget)
{
    return Events().ExpandEvents(events, first, last, budget);
}

std::string EditEvent(const std::string &ics, const TEventEdit &edit)
{
    return Events().EditEvent(ics, edit);
}

// The text is split before either store is touched, so a text that holds no calendar changes
// nothing.
TIcsImportReport ImportIcs(std::string_view text, TScheduleStore &schedules, TEventStore &events,
                           const TIcsImportOptions &options)
{
    return ImportIcs(SplitIcs(text, options.Budget), schedules, events, options);
}

TIcsImportReport ImportIcs(const TIcsSplit &split, TScheduleStore &schedules, TEventStore &events,
                           const TIcsImportOptions &options)
{
    TIcsImportReport report;
    report.Read = split.Read;
    report.Skipped = split.Skipped;
    if (!split.OwnIcs.empty()) {
        // This program's entries are read whatever their date.
        const TIcsContents own = Module().ReadIcs(split.OwnIcs, 0, 0);
        // With 10 own entries of which 2 cannot be read, 8 are kept. The module gives only a count
        // of the failures, so each gets a general message, and the list's size stays the number of
        // events left out.
        report.Kept += split.OwnEntries - own.EventsSkipped;
        for (int i = 0; i < own.EventsSkipped; ++i)
            report.Skipped.push_back({"(この予定表の予定)", "日付を読めません", ""});
        AddSummary(report.Days, MergeIcs(schedules, own));
    }

    // Compared by UID, since the key of an imported event is its UID behind "ics:". The views
    // point into the events store and are used only before PutAll changes it.
    std::set<std::string_view> syncedUids;
    for (const auto &[key, event] : events.All())
        if (event.Origin == TEventOrigin::Synced)
            syncedUids.insert(event.Uid);
    std::vector<const TStoredEvent *> incoming;
    for (const TStoredEvent &event : split.Events) {
        // Already here through the sync: a second copy would show twice.
        if (syncedUids.count(event.Uid)) {
            report.Skipped.push_back({event.Uid, "同期している予定と同じです", event.Key});
            continue;
        }
        incoming.push_back(&event);
    }

    // Stays empty unless events are to become day lines, in which case the last loop passes over
    // the events named here.
    std::set<std::string> asLines;
    if (options.IntoDayTexts && !incoming.empty()) {
        // No window: every occurrence from the first day the schedules can
        // hold, as far as the budget reaches. An event it cannot reach the
        // end of (a weekly event without end) is kept as an event instead.
        const TExpansion expansion =
            ExpandEvents(incoming, EncodeDate(1900, 1, 1), EncodeDate(9999, 12, 31), options.Budget);
        // An event named as skipped gives no lines at all, so a series is never partly written as
        // text and then also kept as an event.
        std::set<std::string_view> over;
        for (const TEventSkip &skip : expansion.Skipped)
            over.insert(skip.Key);
        TExpansion lines;
        for (const TEventOccurrence &o : expansion.Occurrences) {
            if (over.count(o.Key) || o.Summary.empty())
                continue;
            asLines.insert(o.Key);
            lines.Occurrences.push_back(o);
        }
        TIcsContents contents;
        AddOccurrenceLines(lines, contents);
        AddSummary(report.Days, MergeIcs(schedules, contents));
        // Counts events, not lines: a series with 10 occurrences counts once here.
        report.AsLines = static_cast<int>(asLines.size());
        report.Kept += report.AsLines;
        const int stayed = static_cast<int>(incoming.size() - asLines.size());
        if (stayed > 0)
            report.Notes.push_back(std::to_string(stayed) +
                                   " 件は日の予定の行にできないため (終わりのない繰り返し、件名なしなど)、"
                                   "予定のまま残しました。");
    }
    std::vector<TStoredEvent> changed;
    for (const TStoredEvent *event : incoming) {
        if (asLines.count(event->Key))
            continue;
        // Kept includes events the store already holds unchanged; only new or differing ones go on
        // to `changed` and are reported as Added.
        ++report.Kept;
        const TStoredEvent *existing = events.Find(event->Key);
        if (existing && existing->Origin == event->Origin && existing->Ics == event->Ics)
            continue;
        changed.push_back(*event);
    }
    // The count is taken before the move below, which gives the list away.
    report.Added = static_cast<int>(changed.size());
    events.PutAll(std::move(changed));
    return report;
}

std::string ImportReportText(const TIcsImportReport &report)
{
    std::string text =
        "予定を " + std::to_string(report.Read) + " 件読み、" + std::to_string(report.Kept) + " 件を取り込みました。";
    if (report.Added > 0)
        text += "\n予定の一覧に " + std::to_string(report.Added) + " 件を加えました (変わったものを含みます)。";
    if (report.Days.DaysChanged > 0)
        text += "\n" + std::to_string(report.Days.DaysChanged) + " 日分の予定に " +
                std::to_string(report.Days.LinesAdded) + " 行を加えました。";
    for (const std::string &note : report.Notes)
        text += "\n" + note;
    if (!report.Skipped.empty()) {
        text += "\n" + std::to_string(report.Skipped.size()) + " 件を読み飛ばしました:";
        // A file of thousands of broken events must not make a box taller
        // than the screen.
        constexpr std::size_t kShown = 20;
        // With 25 skipped events, 20 are listed and the closing line tells of the other 5.
        for (std::size_t i = 0; i < report.Skipped.size() && i < kShown; ++i)
            text += "\n・" + report.Skipped[i].What + ": " + report.Skipped[i].Why;
        if (report.Skipped.size() > kShown)
            text += "\n ほか " + std::to_string(report.Skipped.size() - kShown) + " 件";
    }
    return text;
}

} // namespace veltra
