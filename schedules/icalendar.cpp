#include "schedules/icalendar.h"

#include "platform/module_loader.h"
#include "schedules/icalendar_module.h"
#include "schedules/schedule_store.h"

#include <map>
#include <set>
#include <vector>

// Defined when the module's code is linked into the program itself.
extern "C" const veltra::TIcalendarModule *VeltraIcalendarModule() __attribute__((weak));

namespace veltra {
namespace {

const TIcalendarModule *Loaded()
{
    // Tried once: a missing module stays missing for the run.
    static const TIcalendarModule *const module = LoadModule(
        VeltraIcalendarModule, kIcalendarModuleFile, "VeltraIcalendarModule", "no iCalendar export, import or sync");
    return module;
}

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
    std::map<std::string_view, int> have;
    for (const auto &line : shown)
        ++have[line];
    std::map<std::string_view, int> want;
    int added = 0;
    for (const auto &line : imported) {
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
    store.TakeEntryFromDisk(m, d);
    const TAllwaysSchedule *existing = store.FindYearlyEntry(m, d);
    if (!existing) {
        TLineList lines;
        const int added =
            imported.Exact ? static_cast<int>((lines = imported.Lines).size()) : AddMissing(lines, {}, imported.Lines);
        store.SaveYearlyEntry(m, d, LinesToText(lines), imported.MarkNo, imported.DayBackColor);
        ++summary.DaysChanged;
        summary.LinesAdded += added;
        return;
    }
    TLineList lines = existing->SL;
    const int added = AddMissing(lines, existing->SL, imported.Lines);
    const std::int32_t mark = existing->MarkNo != 0 ? existing->MarkNo : imported.MarkNo;
    const std::int32_t colour = existing->DayBackColor != -1 ? existing->DayBackColor : imported.DayBackColor;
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
    if (!ref && imported.Exact && imported.Lines.empty() && imported.MarkNo == 0 && imported.DayBackColor == -1 &&
        imported.Holiday)
        return;
    if (!ref && imported.Exact) {
        store.SaveDayEntry(day, LinesToText(imported.Lines), imported.MarkNo, imported.DayBackColor);
        ++summary.DaysChanged;
        summary.LinesAdded += static_cast<int>(imported.Lines.size());
        return;
    }
    TLineList lines = ref ? ref->Record->SL[ref->K] : TLineList{};
    const std::int32_t oldMark = ref ? ref->Record->MarkNo[ref->K] : 0;
    const std::int32_t oldColour = ref ? ref->Record->DayBackColor[ref->K] : -1;
    const int added = AddMissing(lines, store.OneDaySchedule(day), imported.Lines);
    const std::int32_t mark = oldMark != 0 ? oldMark : imported.MarkNo;
    const std::int32_t colour = oldColour != -1 ? oldColour : imported.DayBackColor;
    if (added == 0 && mark == oldMark && colour == oldColour && ref)
        return;
    if (!ref && added == 0 && mark == 0 && colour == -1)
        return;
    store.SaveDayEntry(day, LinesToText(lines), mark, colour);
    ++summary.DaysChanged;
    summary.LinesAdded += added;
}

} // namespace

bool IcalendarAvailable()
{
    return Loaded() != nullptr;
}

std::string ExportIcs(const TScheduleStore &store, int leadMinutes, std::time_t stamp, std::optional<TYearMonth> month)
{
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

    std::set<TDateTime> daysDone;
    for (const auto &r : store.Schedule) {
        for (std::size_t k = 0; k < r.Date.size(); ++k) {
            int y, m, d;
            DecodeDate(r.Date[k], y, m, d);
            if (!IsValidDate(y, m, d) || (month && (y != month->Year || m != month->Month)))
                continue;
            // What the calendar shows for the day: the first entry found.
            const auto ref = store.FindDayEntry(r.Date[k]);
            if (!ref || ref->Record != &r || ref->K != k || !daysDone.insert(r.Date[k]).second)
                continue;
            entries.push_back(
                {false, y, m, d, &r.SL[k], r.MarkNo[k], r.DayBackColor[k], store.FindPersonalHoliday(r.Date[k])});
        }
    }
    // A personal holiday is carried by the day's event, also where the day
    // has no entry.
    static const TLineList noLines;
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

std::optional<TImportedDay> ReadEntryIcs(std::string_view text, bool yearly, TDateTime day)
{
    static const TLineList noLines;
    return Module().ReadEntry(text, Which(yearly, day, &noLines));
}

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
    auto yearly = contents.Yearly.begin();
    auto dated = contents.Days.begin();
    while (yearly != contents.Yearly.end() || dated != contents.Days.end()) {
        store.SaveTogether([&] {
            for (std::size_t n = 0; n < kDaysPerPiece; ++n) {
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

} // namespace veltra
