#include "schedules/schedule_store.h"

#include "platform/atomic_file.h"
#include "settings/config_keys.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

namespace veltra {
namespace {

// The number after `prefix` when `name` is the prefix followed by a decimal
// number as the program writes it (no sign, no leading zero).
std::optional<std::int32_t> NumberAfter(std::string_view name, std::string_view prefix)
{
    if (name.size() <= prefix.size() || FoldIniName(name.substr(0, prefix.size())) != FoldIniName(prefix))
        return std::nullopt;
    const auto digits = name.substr(prefix.size());
    if (digits.size() > 1 && digits[0] == '0')
        return std::nullopt;
    std::int64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::int32_t>(v);
}

// Sections `prefix` + i present in the file with i below `count`, by i.
std::map<std::int32_t, std::string> NumberedSections(const TIniFile &ini, std::string_view prefix, std::int32_t count)
{
    std::map<std::int32_t, std::string> out;
    for (const auto &name : ini.ReadSections())
        if (const auto i = NumberAfter(name, prefix); i && *i < count)
            out.emplace(*i, name);
    return out;
}

// Entry numbers k below `count` for which the section has any of the keys
// `prefixes` + k.
std::set<std::int32_t> EntryNumbers(const TIniFile &ini, std::string_view section,
                                    std::initializer_list<std::string_view> prefixes, std::int32_t count)
{
    std::set<std::int32_t> out;
    for (const auto &key : ini.ReadSectionKeys(section))
        for (const auto prefix : prefixes)
            if (const auto k = NumberAfter(key, prefix); k && *k < count)
                out.insert(*k);
    return out;
}

TDateTime WholeDay(TDateTime d)
{
    return std::floor(d);
}

TDateTime FirstOfMonth(TDateTime d)
{
    int y, m, day;
    DecodeDate(d, y, m, day);
    return EncodeDate(y, m, 1);
}

// A save for a day outside the years 1..9999 would land in a record whose
// month could not be read (month 0).
void CheckSavable(TDateTime d)
{
    int y, m, day;
    DecodeDate(d, y, m, day);
    if (!IsValidDate(y, m, day))
        throw std::invalid_argument("no such day in the calendar");
}

std::int32_t Grow(std::int32_t &count, const std::string &what)
{
    if (count == std::numeric_limits<std::int32_t>::max())
        throw TFileError(EOVERFLOW, what);
    return count++;
}

// A day's text is typed into a memo field; a file beyond this is damaged or
// not ours. Its head is shown rather than nothing, so that saving the entry
// does not turn into deleting the file.
constexpr std::uint64_t kMaxTextBytes = 1024 * 1024;

std::optional<TDecodedText> ReadText(const std::string &path)
{
    std::string bytes;
    switch (ReadFileHead(path, bytes, kMaxTextBytes)) {
    case TReadStatus::Ok:
        return DecodeText(bytes);
    case TReadStatus::TooLarge: {
        // Drop the line the cut went through, with any half character.
        auto text = DecodeText(bytes);
        const auto end = text.Text.find_last_of("\r\n");
        text.Text.resize(end == std::string::npos ? 0 : end + 1);
        return text;
    }
    default:
        return std::nullopt;
    }
}

// All the texts of one load together. A year of daily entries of a few
// lines each is well below a megabyte; damaged or hostile settings can name
// the same large file from thousands of entries, and each copy of its lines
// costs again. Past the budget, texts are left unread.
constexpr std::uint64_t kMaxLoadedTextBytes = 64ull * 1024 * 1024;

// Reads each text file of one load once, charging what the lines cost in
// memory (a line of a file of line breaks costs far more than its byte).
class TTextLoader {
public:
    // The file's lines into `lines`, and its encoding; nullopt when it cannot
    // be read or the budget is spent.
    std::optional<TTextEncoding> Read(const std::string &path, TLineList &lines)
    {
        if (FSpent >= kMaxLoadedTextBytes)
            return std::nullopt;
        auto found = FCache.find(path);
        if (found == FCache.end()) {
            TCached cached;
            if (auto text = ReadText(path)) {
                cached.Encoding = text->Encoding;
                cached.Lines = TextToLines(text->Text);
                for (const auto &line : cached.Lines)
                    cached.Cost += sizeof(std::string) + line.size();
            }
            found = FCache.emplace(path, std::move(cached)).first;
        }
        const TCached &cached = found->second;
        if (!cached.Encoding)
            return std::nullopt;
        if (cached.Cost > kMaxLoadedTextBytes - FSpent) {
            FSpent = kMaxLoadedTextBytes;
            return std::nullopt;
        }
        FSpent += cached.Cost;
        lines = cached.Lines;
        return cached.Encoding;
    }

private:
    struct TCached {
        std::optional<TTextEncoding> Encoding;
        TLineList Lines;
        std::uint64_t Cost = 0;
    };
    std::map<std::string, TCached> FCache;
    std::uint64_t FSpent = 0;
};

// Names are made from numbers only, so they cannot leave their folder; the
// check keeps it so should the formatting ever change.
void CheckPlainName(const std::string &name, const std::string &path)
{
    constexpr std::string_view ext = ".txt";
    const std::string_view stem = std::string_view(name).substr(0, name.size() - std::min(name.size(), ext.size()));
    const bool plain =
        name.size() > ext.size() && name.ends_with(ext) &&
        std::all_of(stem.begin(), stem.end(), [](char c) { return (c >= '0' && c <= '9') || c == '_' || c == '-'; });
    if (!plain)
        throw TFileError(EINVAL, path);
}

// `unchanged`: the entry's lines are what they were before the save. Its file
// then stays as it is: the lines came from decoding it, and writing them back
// would replace any bytes its encoding could not decode (or the part past the
// read limit) for good.
void WriteOrRemoveText(const std::string &path, const TLineList &lines, TTextEncoding &encoding, bool unchanged)
{
    if (unchanged && FileExists(path))
        return;
    if (lines.empty()) {
        RemoveFile(path);
        return;
    }
    TTextEncoding used = encoding;
    WriteFileAtomically(path, EncodeText(LinesToText(lines), used));
    encoding = used;
}

} // namespace

TScheduleStore::TScheduleStore(std::string dataFolda) : FDataFolda(std::move(dataFolda)) {}

std::string TScheduleStore::DayTextPath(TDateTime d) const
{
    int y, m, day;
    DecodeDate(WholeDay(d), y, m, day);
    char name[64];
    std::snprintf(name, sizeof name, "%04d_%02d_%02d.txt", y, m, day);
    const std::string path = ScheduleFolderPath(FDataFolda) + "/" + name;
    CheckPlainName(name, path);
    return path;
}

std::string TScheduleStore::YearlyTextPath(std::uint16_t month, std::uint16_t day) const
{
    const std::string name = std::to_string(month) + "_" + std::to_string(day) + ".txt";
    const std::string path = AllwaysScheduleFolderPath(FDataFolda) + "/" + name;
    CheckPlainName(name, path);
    return path;
}

std::string TScheduleStore::DraftPath(TDateTime d, bool yearly) const
{
    int y, m, day;
    DecodeDate(WholeDay(d), y, m, day);
    char name[64];
    if (yearly)
        std::snprintf(name, sizeof name, "Draft_Allways_%d_%d.txt", m, day);
    else
        std::snprintf(name, sizeof name, "Draft_%04d_%02d_%02d.txt", y, m, day);
    return FDataFolda + "/" + name;
}

void TScheduleStore::SaveDraft(TDateTime d, bool yearly, std::string_view text)
{
    WriteFileAtomically(DraftPath(d, yearly), text);
}

std::optional<std::string> TScheduleStore::TakeDraft(TDateTime d, bool yearly)
{
    const std::string path = DraftPath(d, yearly);
    std::string text;
    const TReadStatus status = ReadFileHead(path, text, kMaxTextBytes);
    if (status == TReadStatus::Missing)
        return std::nullopt;
    // Offered once: whatever the answer, the editor holds the text from now on.
    RemoveFile(path);
    if (status != TReadStatus::Ok && status != TReadStatus::TooLarge)
        return std::nullopt;
    return text;
}

std::string TScheduleStore::DiskText(TDateTime d, bool yearly) const
{
    int y, m, day;
    DecodeDate(WholeDay(d), y, m, day);
    const std::string path =
        yearly ? YearlyTextPath(static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(day)) : DayTextPath(d);
    const auto text = ReadText(path);
    return text ? LinesToText(TextToLines(text->Text)) : std::string();
}

void TScheduleStore::Load(const TIniFile &ini)
{
    ScheduleCount = std::max(0, Read(ini, kScheduleCount));
    AllwaysScheduleCount = std::max(0, Read(ini, kAllwaysScheduleCount));
    PersonalHolidayValueCount = std::max(0, Read(ini, kPersonalHolidayCount));
    Schedule.clear();
    AllwaysSchedule.clear();
    PersonalHoliday.clear();
    TTextLoader texts;

    for (const auto &[i, section] : NumberedSections(ini, kAllwaysScheduleMonth.Section, AllwaysScheduleCount)) {
        TAllwaysSchedule r;
        r.Index = i;
        // Stored as 16-bit values, taken as read.
        r.Month = static_cast<std::uint16_t>(Read(ini, kAllwaysScheduleMonth(i)));
        r.Day = static_cast<std::uint16_t>(Read(ini, kAllwaysScheduleDay(i)));
        r.MarkNo = Read(ini, kAllwaysScheduleMarkNo(i));
        r.DayBackColor = Read(ini, kAllwaysScheduleDayBackColor(i));
        if (const auto encoding = texts.Read(YearlyTextPath(r.Month, r.Day), r.SL))
            r.Encoding = *encoding;
        AllwaysSchedule.push_back(std::move(r));
    }

    for (const auto &[i, section] : NumberedSections(ini, kScheduleMonth.Section, ScheduleCount)) {
        TSchedule r;
        r.Index = i;
        r.Month = Read(ini, kScheduleMonth(i));
        if (r.Month > 0)
            r.DateCount = std::max(0, Read(ini, kScheduleDateCount(i)));
        for (const auto k : EntryNumbers(
                 ini, section, {kScheduleDate.Name, kScheduleMarkNo.Name, kScheduleDayBackColor.Name}, r.DateCount)) {
            const TDateTime d = Read(ini, kScheduleDate(i, k));
            r.EntryNo.push_back(k);
            r.Date.push_back(d);
            r.MarkNo.push_back(Read(ini, kScheduleMarkNo(i, k)));
            r.DayBackColor.push_back(Read(ini, kScheduleDayBackColor(i, k)));
            TLineList lines;
            const auto encoding = texts.Read(DayTextPath(d), lines);
            r.SL.push_back(std::move(lines));
            r.Encoding.push_back(encoding.value_or(TTextEncoding::Cp932));
        }
        Schedule.push_back(std::move(r));
    }

    for (const auto &[i, section] :
         NumberedSections(ini, kPersonalHolidayDateCount.Section, PersonalHolidayValueCount)) {
        TPersonalHoliday r;
        r.Index = i;
        r.Month = Read(ini, kPersonalHolidayMonth(i));
        if (r.Month > 0)
            r.DateCount = std::max(0, Read(ini, kPersonalHolidayDateCount(i)));
        for (const auto k :
             EntryNumbers(ini, section, {kPersonalHolidayDate.Name, kPersonalHolidayValue.Name}, r.DateCount)) {
            r.EntryNo.push_back(k);
            r.Date.push_back(Read(ini, kPersonalHolidayDate(i, k)));
            r.Value.push_back(Read(ini, kPersonalHolidayValue(i, k)));
        }
        PersonalHoliday.push_back(std::move(r));
    }
}

std::optional<TDayEntryRef> TScheduleStore::FindDayEntry(TDateTime d) const
{
    d = WholeDay(d);
    const TDateTime m = FirstOfMonth(d);
    for (const auto &r : Schedule) {
        if (r.Month != m)
            continue;
        for (std::size_t k = 0; k < r.Date.size(); ++k)
            if (r.Date[k] == d)
                return TDayEntryRef{&r, k};
        return std::nullopt; // only the month's first record is looked at
    }
    return std::nullopt;
}

const TAllwaysSchedule *TScheduleStore::FindYearlyEntry(std::uint16_t month, std::uint16_t day) const
{
    for (const auto &r : AllwaysSchedule)
        if (r.Month == month && r.Day == day)
            return &r;
    return nullptr;
}

const TAllwaysSchedule *TScheduleStore::FindYearlyEntry(TDateTime d) const
{
    int y, m, day;
    DecodeDate(WholeDay(d), y, m, day);
    return FindYearlyEntry(static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(day));
}

std::optional<bool> TScheduleStore::FindPersonalHoliday(TDateTime d) const
{
    d = WholeDay(d);
    const TDateTime m = FirstOfMonth(d);
    for (const auto &r : PersonalHoliday) {
        if (r.Month != m)
            continue;
        for (std::size_t k = 0; k < r.Date.size(); ++k)
            if (r.Date[k] == d)
                return r.Value[k];
        return std::nullopt;
    }
    return std::nullopt;
}

TLineList TScheduleStore::OneDaySchedule(TDateTime d) const
{
    TLineList lines;
    if (const auto *yearly = FindYearlyEntry(d))
        lines = yearly->SL;
    if (const auto entry = FindDayEntry(d)) {
        const auto &sl = entry->Record->SL[entry->K];
        lines.insert(lines.end(), sl.begin(), sl.end());
    }
    return lines;
}

void TScheduleStore::SaveDayEntry(TDateTime d, std::string_view text, std::int32_t mark, std::int32_t colour)
{
    d = WholeDay(d);
    CheckSavable(d);
    const TDateTime m = FirstOfMonth(d);
    const std::string textPath = DayTextPath(d);
    TSchedule *record = nullptr;
    std::size_t k = 0;
    bool unchanged = false;

    for (auto &r : Schedule) {
        if (r.Month != m)
            continue;
        const auto it = std::find(r.Date.begin(), r.Date.end(), d);
        if (it != r.Date.end()) {
            record = &r;
            k = static_cast<std::size_t>(it - r.Date.begin());
            TLineList lines = TextToLines(text);
            unchanged = lines == record->SL[k];
            record->SL[k] = std::move(lines);
            record->MarkNo[k] = mark;
            record->DayBackColor[k] = colour;
            break;
        }
    }
    if (!record) {
        for (auto &r : Schedule) {
            if (r.Month == m) {
                record = &r;
                break;
            }
        }
        if (!record) {
            TSchedule fresh;
            fresh.Index = Grow(ScheduleCount, ConfigIniPath(FDataFolda));
            fresh.Month = m;
            Schedule.push_back(std::move(fresh));
            record = &Schedule.back();
        }
        record->EntryNo.push_back(Grow(record->DateCount, ConfigIniPath(FDataFolda)));
        record->Date.push_back(d);
        record->SL.push_back(TextToLines(text));
        record->MarkNo.push_back(mark);
        record->DayBackColor.push_back(colour);
        record->Encoding.push_back(TTextEncoding::Cp932);
        k = record->Date.size() - 1;
    }

    const std::int32_t i = record->Index;
    const std::int32_t no = record->EntryNo[k];
    TIniFile ini(ConfigIniPath(FDataFolda));
    ApplyIniWrites(ini, {Set(kScheduleCount, ScheduleCount), Set(kScheduleMonth(i), m),
                         Set(kScheduleDateCount(i), record->DateCount), Set(kScheduleDate(i, no), d)});
    WriteOrRemoveText(textPath, record->SL[k], record->Encoding[k], unchanged);
    ApplyIniWrites(ini, {Set(kScheduleMarkNo(i, no), mark), Set(kScheduleDayBackColor(i, no), colour)});
}

void TScheduleStore::SaveYearlyEntry(std::uint16_t month, std::uint16_t day, std::string_view text, std::int32_t mark,
                                     std::int32_t colour)
{
    const std::string textPath = YearlyTextPath(month, day);
    TAllwaysSchedule *record = nullptr;
    bool unchanged = false;
    for (auto &r : AllwaysSchedule) {
        if (r.Month == month && r.Day == day) {
            record = &r;
            break;
        }
    }
    if (record) {
        TLineList lines = TextToLines(text);
        unchanged = lines == record->SL;
        record->SL = std::move(lines);
        if (record->SL.empty() && !unchanged)
            RemoveFile(textPath);
        record->MarkNo = mark;
        record->DayBackColor = colour;
    } else {
        TAllwaysSchedule fresh;
        fresh.Index = Grow(AllwaysScheduleCount, ConfigIniPath(FDataFolda));
        fresh.Month = month;
        fresh.Day = day;
        fresh.SL = TextToLines(text);
        fresh.MarkNo = mark;
        fresh.DayBackColor = colour;
        AllwaysSchedule.push_back(std::move(fresh));
        record = &AllwaysSchedule.back();
    }

    const std::int32_t i = record->Index;
    TIniFile ini(ConfigIniPath(FDataFolda));
    ApplyIniWrites(ini, {Set(kAllwaysScheduleCount, AllwaysScheduleCount), Set(kAllwaysScheduleMonth(i), month),
                         Set(kAllwaysScheduleDay(i), day)});
    // A new entry without text also clears a file left over from a
    // hand-edited settings file, so that it cannot come back at the next start.
    WriteOrRemoveText(textPath, record->SL, record->Encoding, unchanged);
    ApplyIniWrites(ini, {Set(kAllwaysScheduleMarkNo(i), mark), Set(kAllwaysScheduleDayBackColor(i), colour)});
}

void TScheduleStore::SavePersonalHoliday(TDateTime d, bool value)
{
    d = WholeDay(d);
    CheckSavable(d);
    const TDateTime m = FirstOfMonth(d);
    TPersonalHoliday *record = nullptr;
    for (auto &r : PersonalHoliday) {
        if (r.Month == m) {
            record = &r;
            break;
        }
    }
    if (!record) {
        TPersonalHoliday fresh;
        fresh.Index = Grow(PersonalHolidayValueCount, ConfigIniPath(FDataFolda));
        fresh.Month = m;
        PersonalHoliday.push_back(std::move(fresh));
        record = &PersonalHoliday.back();
    }
    const auto it = std::find(record->Date.begin(), record->Date.end(), d);
    std::size_t k;
    if (it != record->Date.end()) {
        k = static_cast<std::size_t>(it - record->Date.begin());
        record->Value[k] = value;
    } else {
        record->EntryNo.push_back(Grow(record->DateCount, ConfigIniPath(FDataFolda)));
        record->Date.push_back(d);
        record->Value.push_back(value);
        k = record->Date.size() - 1;
    }

    const std::int32_t i = record->Index;
    const std::int32_t no = record->EntryNo[k];
    TIniFile ini(ConfigIniPath(FDataFolda));
    ApplyIniWrites(ini, {Set(kPersonalHolidayCount, PersonalHolidayValueCount), Set(kPersonalHolidayMonth(i), m),
                         Set(kPersonalHolidayDateCount(i), record->DateCount), Set(kPersonalHolidayDate(i, no), d),
                         Set(kPersonalHolidayValue(i, no), value)});
}

void GetOneDaySchedule(const TScheduleStore &store, TDateTime d, TDateTime today, TLineList &todayScheduleSL,
                       TLineList &tomorrowScheduleSL)
{
    const TDateTime day = std::floor(d), first = std::floor(today);
    if (day == first)
        todayScheduleSL = store.OneDaySchedule(day);
    else if (day == first + 1)
        tomorrowScheduleSL = store.OneDaySchedule(day);
}

} // namespace veltra
