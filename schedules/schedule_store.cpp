/*
 * Keeps dated entries, yearly entries and personal holidays in memory and in step with the
 * settings file and one text file per day. A load reads the numbered sections of the settings and
 * then the text each entry's date leads to. Each save runs through Saving, which opens the
 * settings for update, picks record and entry numbers from what the disk holds now, changes memory
 * and then writes. Look-ups go through FIndex, which holds positions in the record lists and so
 * has to be rebuilt by Reindex after they change. FIniStamp remembers which state of the settings
 * memory stands for, and CatchUpWithDisk uses it to choose between a full reload and single text
 * files.
 */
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
    // "0" is a number but "07" is not, so two different spellings cannot both claim one record.
    if (digits.size() > 1 && digits[0] == '0')
        return std::nullopt;
    std::int64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // The limit is checked after each digit, so the 64-bit value cannot overflow however long
        // the name is.
        v = v * 10 + (c - '0');
        if (v > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::int32_t>(v);
}

// Sections `prefix` + i present in the file with i below `count`, by i.
std::map<std::int32_t, std::string> NumberedSections(const TIniFile &ini, std::string_view prefix, std::int32_t count)
{
    // The map hands the numbers out in ascending order. The load appends records in that order,
    // and the binary searches in RecordNumbered rely on it. Of two names with the same number the
    // first is kept.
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
    // A number found under several prefixes counts once, and one key is enough for the entry to
    // exist. The set's ascending order becomes the order of EntryNo.
    std::set<std::int32_t> out;
    for (const auto &key : ini.ReadSectionKeys(section))
        for (const auto prefix : prefixes)
            if (const auto k = NumberAfter(key, prefix); k && *k < count)
                out.insert(*k);
    return out;
}

// Days are map keys and are compared with ==, so a time of day left in the value would make a
// look-up miss.
TDateTime WholeDay(TDateTime d)
{
    return std::floor(d);
}

// A record's month is stored as the date of its first day: 17 March 2019 belongs to the record
// whose Month is 1 March 2019.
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

// Numbers start at 0, so the old count is the new number: a count of 3 gives number 3 and becomes
// 4. At the top of the range it throws before changing anything.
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

// Gives nullopt when the file is missing or cannot be read, which callers can tell from a file
// that is there but empty.
std::optional<TDecodedText> ReadText(const std::string &path)
{
    std::string bytes;
    switch (ReadFileHead(path, bytes, kMaxTextBytes)) {
    case TReadStatus::Ok:
        return DecodeText(bytes);
    case TReadStatus::TooLarge: {
        // Drop the line the cut went through, with any half character.
        auto text = DecodeText(bytes);
        // A head ending in "ab\ncd" is cut back to "ab\n". If the head has no line break at all,
        // nothing of it is kept.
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
        // FSpent only grows, so once the budget is gone each later entry of the load is refused
        // here without touching the disk.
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
            // A file that could not be read is cached too, without an encoding, so that other
            // entries naming it do not try the disk again.
            found = FCache.emplace(path, std::move(cached)).first;
        }
        const TCached &cached = found->second;
        if (!cached.Encoding)
            return std::nullopt;
        // Written as a subtraction because FSpent is below the limit here, so it cannot wrap. A
        // text that does not fit ends the budget for good, even if a smaller one after it would
        // have fitted.
        if (cached.Cost > kMaxLoadedTextBytes - FSpent) {
            FSpent = kMaxLoadedTextBytes;
            return std::nullopt;
        }
        // Charged for each copy handed out, not just for the first read, because each entry holds
        // its own copy of the lines.
        FSpent += cached.Cost;
        lines = cached.Lines;
        return cached.Encoding;
    }

private:
    // One file as read: no Encoding means it was unreadable. Cost is the bytes of the lines plus
    // one string object for each.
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
    // The min keeps the subtraction from wrapping when the name is shorter than the extension; the
    // stem is then empty and the size test below refuses the name.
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
    // The file must still exist for this: if it was deleted meanwhile, unchanged lines are written
    // out again.
    if (unchanged && FileExists(path))
        return;
    // An entry without lines has no file. The load reads a missing file as no lines, so the two
    // agree.
    if (lines.empty()) {
        RemoveFile(path);
        return;
    }
    // Encoding works on a copy that reaches the record only after the write. If the write throws,
    // the record still names the encoding it had before.
    TTextEncoding used = encoding;
    WriteFileAtomically(path, EncodeText(LinesToText(lines), used));
    encoding = used;
}

} // namespace

// Only notes the folder; the lists stay empty until Load.
TScheduleStore::TScheduleStore(std::string dataFolda) : FDataFolda(std::move(dataFolda)) {}

// The time of day is dropped first, so any moment of a day leads to the same file. TakeTextFile
// recognises files by calling this again, so a change of the format here changes which files it
// accepts.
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

// Drafts lie in the data folder itself, apart from the entries' texts. A yearly draft leaves the
// year out, so one kept on 5 March 2019 is Draft_Allways_3_5.txt and is found again from 5 March
// of another year.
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

// The bytes come back as SaveDraft was given them, with no decoding. A draft longer than
// kMaxTextBytes yields its head.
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

// Reads the entry's file afresh and leaves the lists in memory alone. The text goes through lines
// and back, so its line breaks have the form LinesToText gives; a file that cannot be read gives
// an empty string.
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
    // With no earlier contents and no list of changed files, each text is read from disk.
    LoadReusing(ini, nullptr, nullptr);
}

// Rebuilds the lists from `ini`, copying a text from `previous` where its file is not among
// `changed`. The maps below point into the lists of `previous`, while this store clears its own,
// so the two must be different stores.
void TScheduleStore::LoadReusing(const TIniFile &ini, const TScheduleStore *previous,
                                 const std::set<std::string> *changed)
{
    // The texts the previous contents hold, by the file they came from.
    std::map<TDateTime, std::pair<const TLineList *, TTextEncoding>> knownDays;
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::pair<const TLineList *, TTextEncoding>> knownYearly;
    if (previous) {
        for (const auto &r : previous->Schedule)
            for (std::size_t k = 0; k < r.Date.size(); ++k)
                knownDays.try_emplace(r.Date[k], &r.SL[k], r.Encoding[k]);
        for (const auto &r : previous->AllwaysSchedule)
            knownYearly.try_emplace(std::make_pair(r.Month, r.Day), &r.SL, r.Encoding);
    }
    // A null `changed` means nobody knows which files changed; nothing is then taken as unchanged.
    const auto unchanged = [&](const std::string &path) { return changed && !changed->contains(path); };
    FIniStamp = ini.Stamp();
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
        const std::string path = YearlyTextPath(r.Month, r.Day);
        // A settings change alone thus costs no reading of texts. If neither branch finds a text,
        // the record keeps its empty lines and its default encoding.
        if (const auto known = knownYearly.find({r.Month, r.Day}); known != knownYearly.end() && unchanged(path)) {
            r.SL = *known->second.first;
            r.Encoding = known->second.second;
        } else if (const auto encoding = texts.Read(path, r.SL)) {
            r.Encoding = *encoding;
        }
        AllwaysSchedule.push_back(std::move(r));
    }

    for (const auto &[i, section] : NumberedSections(ini, kScheduleMonth.Section, ScheduleCount)) {
        TSchedule r;
        r.Index = i;
        r.Month = Read(ini, kScheduleMonth(i));
        // A record without a usable month keeps a DateCount of 0 and so reads no entries. It is
        // still added, so memory shows it under its number.
        if (r.Month > 0)
            r.DateCount = std::max(0, Read(ini, kScheduleDateCount(i)));
        for (const auto k : EntryNumbers(
                 ini, section, {kScheduleDate.Name, kScheduleMarkNo.Name, kScheduleDayBackColor.Name}, r.DateCount)) {
            const TDateTime d = Read(ini, kScheduleDate(i, k));
            // All the lists of a record run in parallel, and a position in them is not the entry's
            // number: entries 0, 2 and 5 sit at positions 0, 1 and 2. Whoever adds to one list has
            // to add to the others.
            r.EntryNo.push_back(k);
            r.Date.push_back(d);
            r.MarkNo.push_back(Read(ini, kScheduleMarkNo(i, k)));
            r.DayBackColor.push_back(Read(ini, kScheduleDayBackColor(i, k)));
            TLineList lines;
            std::optional<TTextEncoding> encoding;
            const std::string path = DayTextPath(d);
            if (const auto known = knownDays.find(d); known != knownDays.end() && unchanged(path)) {
                lines = *known->second.first;
                encoding = known->second.second;
            } else {
                encoding = texts.Read(path, lines);
            }
            r.SL.push_back(std::move(lines));
            // An entry whose text was not read still needs an item here, to keep the lists the
            // same length.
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
    // Has to come last: the index holds positions in the lists just filled.
    Reindex();
}

// Maps each month or yearly day to a position. try_emplace keeps the first record where several
// share a month, the same one the scans in the look-ups would find. The sizes noted at the end let
// a look-up see that records were added since; a month changed in place does not show in them, so
// changes to records must end with a call here.
void TScheduleStore::Reindex()
{
    FIndex = TIndex{};
    for (std::size_t i = 0; i < Schedule.size(); ++i)
        FIndex.Month.try_emplace(Schedule[i].Month, i);
    for (std::size_t i = 0; i < AllwaysSchedule.size(); ++i)
        FIndex.Day.try_emplace(std::make_pair(AllwaysSchedule[i].Month, AllwaysSchedule[i].Day), i);
    for (std::size_t i = 0; i < PersonalHoliday.size(); ++i)
        FIndex.PersonalMonth.try_emplace(PersonalHoliday[i].Month, i);
    FIndex.Records = Schedule.size();
    FIndex.Yearly = AllwaysSchedule.size();
    FIndex.Personal = PersonalHoliday.size();
}

// Finds the entry of a day by its month's record. The result points into Schedule, so it holds
// only until records are added or reloaded.
std::optional<TDayEntryRef> TScheduleStore::FindDayEntry(TDateTime d) const
{
    d = WholeDay(d);
    const TDateTime m = FirstOfMonth(d);
    // With the sizes apart, the positions in the index may be wrong, and the scan further down
    // answers instead.
    if (FIndex.Records == Schedule.size()) {
        const auto it = FIndex.Month.find(m);
        if (it == FIndex.Month.end())
            return std::nullopt;
        const TSchedule &r = Schedule[it->second];
        // The first match wins, as in TEntries::NoOfDate, so reading and saving a day listed twice
        // meet the same entry.
        for (std::size_t k = 0; k < r.Date.size(); ++k)
            if (r.Date[k] == d)
                return TDayEntryRef{&r, k};
        return std::nullopt;
    }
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

// Gives null when the day has no yearly entry. The pointer goes into AllwaysSchedule and holds
// only until that list changes.
const TAllwaysSchedule *TScheduleStore::FindYearlyEntry(std::uint16_t month, std::uint16_t day) const
{
    if (FIndex.Yearly == AllwaysSchedule.size()) {
        const auto it = FIndex.Day.find({month, day});
        return it == FIndex.Day.end() ? nullptr : &AllwaysSchedule[it->second];
    }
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

// Three answers: true or false is what was stored for the day, and nullopt means nothing was
// stored.
std::optional<bool> TScheduleStore::FindPersonalHoliday(TDateTime d) const
{
    d = WholeDay(d);
    const TDateTime m = FirstOfMonth(d);
    if (FIndex.Personal == PersonalHoliday.size()) {
        const auto it = FIndex.PersonalMonth.find(m);
        if (it == FIndex.PersonalMonth.end())
            return std::nullopt;
        const TPersonalHoliday &r = PersonalHoliday[it->second];
        for (std::size_t k = 0; k < r.Date.size(); ++k)
            if (r.Date[k] == d)
                return r.Value[k];
        return std::nullopt;
    }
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

// The lines of the yearly entry come first and those of the dated entry follow. A day with neither
// gives an empty list.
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

// "Config.ini" as it is on disk now, with the look-ups a save needs, made
// once per take of the lock: which record holds a month (or a yearly day)
// and, for the records a save touches, which entry holds a day.
struct TScheduleStore::TDiskView {
    struct TEntries {
        std::int32_t DateCount = 0;
        std::map<TDateTime, std::int32_t> NoOfDate; // the first entry of each day
    };

    explicit TDiskView(const std::string &dataFolda) : Ini(TIniFile::OpenForUpdate(ConfigIniPath(dataFolda)))
    {
        ScheduleCount = std::max(0, Read(Ini, kScheduleCount));
        AllwaysCount = std::max(0, Read(Ini, kAllwaysScheduleCount));
        PersonalCount = std::max(0, Read(Ini, kPersonalHolidayCount));
        for (const auto &[i, section] : NumberedSections(Ini, kScheduleMonth.Section, ScheduleCount)) {
            // Records without a month are left out of the look-up, but their numbers stay taken,
            // since new numbers come from the count. With records 0 and 4 both for March,
            // ScheduleOfMonth gives 0 and LaterScheduleOfMonth gives a list holding 4.
            if (const TDateTime m = Read(Ini, kScheduleMonth(i)); m > 0) {
                if (!ScheduleOfMonth.try_emplace(m, i).second)
                    LaterScheduleOfMonth[m].push_back(i);
            }
        }
        for (const auto &[i, section] : NumberedSections(Ini, kAllwaysScheduleMonth.Section, AllwaysCount))
            YearlyOfDay.try_emplace({static_cast<std::uint16_t>(Read(Ini, kAllwaysScheduleMonth(i))),
                                     static_cast<std::uint16_t>(Read(Ini, kAllwaysScheduleDay(i)))},
                                    i);
        for (const auto &[i, section] : NumberedSections(Ini, kPersonalHolidayDateCount.Section, PersonalCount))
            if (const TDateTime m = Read(Ini, kPersonalHolidayMonth(i)); m > 0)
                PersonalOfMonth.try_emplace(m, i);
    }

    // Reads a record's entries at the first request and keeps them for the rest of the update. The
    // reference stays good while other records are added, because a std::map does not move its
    // items. With `fresh` the record starts empty, even if the settings still hold keys under a
    // number at or past the count.
    TEntries &ScheduleEntries(std::int32_t i, bool fresh)
    {
        auto [it, added] = FScheduleEntries.try_emplace(i);
        if (added && !fresh) {
            it->second.DateCount = std::max(0, Read(Ini, kScheduleDateCount(i)));
            const std::string section = kScheduleMonth(i).Section;
            for (const auto k :
                 EntryNumbers(Ini, section, {kScheduleDate.Name, kScheduleMarkNo.Name, kScheduleDayBackColor.Name},
                              it->second.DateCount))
                it->second.NoOfDate.try_emplace(Read(Ini, kScheduleDate(i, k)), k);
        }
        return it->second;
    }

    // Works as ScheduleEntries does, for the records of personal holidays.
    TEntries &PersonalEntries(std::int32_t i, bool fresh)
    {
        auto [it, added] = FPersonalEntries.try_emplace(i);
        if (added && !fresh) {
            it->second.DateCount = std::max(0, Read(Ini, kPersonalHolidayDateCount(i)));
            const std::string section = kPersonalHolidayDateCount(i).Section;
            for (const auto k : EntryNumbers(Ini, section, {kPersonalHolidayDate.Name, kPersonalHolidayValue.Name},
                                             it->second.DateCount))
                it->second.NoOfDate.try_emplace(Read(Ini, kPersonalHolidayDate(i, k)), k);
        }
        return it->second;
    }

    TIniFile Ini;
    // NumberFor and Grow raise these as saves go on, so several saves in one update get numbers
    // that follow each other.
    std::int32_t ScheduleCount = 0, AllwaysCount = 0, PersonalCount = 0;
    std::map<TDateTime, std::int32_t> ScheduleOfMonth, PersonalOfMonth;
    // Further records of a month, which only a hand-edited file has: a day
    // already stored in one of them is saved there.
    std::map<TDateTime, std::vector<std::int32_t>> LaterScheduleOfMonth;
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::int32_t> YearlyOfDay;

private:
    std::map<std::int32_t, TEntries> FScheduleEntries, FPersonalEntries;
};

namespace {

// The record numbered `index` in memory, made (empty) where memory has none:
// another program added it, or this save does.
template <class R> R &RecordNumbered(std::vector<R> &records, std::int32_t index)
{
    // Needs the records sorted by Index, and keeps them so by inserting at the place found. An
    // insertion can move the whole vector, which ends earlier references into it and leaves FIndex
    // behind until Reindex runs.
    auto it =
        std::lower_bound(records.begin(), records.end(), index, [](const R &r, std::int32_t i) { return r.Index < i; });
    if (it == records.end() || it->Index != index) {
        R fresh;
        fresh.Index = index;
        it = records.insert(it, std::move(fresh));
    }
    return *it;
}

// Position of entry number `no` in a record's lists, made where missing.
std::size_t EntryNumbered(TSchedule &r, std::int32_t no)
{
    const auto it = std::lower_bound(r.EntryNo.begin(), r.EntryNo.end(), no);
    // Taken as a distance before anything is inserted, since the insertion may end the iterator.
    // With entries 0, 2 and 5, number 3 goes in at position 2 of each list.
    const auto at = it - r.EntryNo.begin();
    if (it == r.EntryNo.end() || *it != no) {
        r.EntryNo.insert(it, no);
        // The date 0 is a filler: the caller sets the real day right after.
        r.Date.insert(r.Date.begin() + at, 0);
        r.SL.insert(r.SL.begin() + at, TLineList{});
        r.MarkNo.insert(r.MarkNo.begin() + at, 0);
        r.DayBackColor.insert(r.DayBackColor.begin() + at, -1);
        r.Encoding.insert(r.Encoding.begin() + at, TTextEncoding::Cp932);
    }
    return static_cast<std::size_t>(at);
}

std::size_t EntryNumbered(TPersonalHoliday &r, std::int32_t no)
{
    // The same search and insertion as for a schedule record, with just the lists a holiday record
    // has.
    const auto it = std::lower_bound(r.EntryNo.begin(), r.EntryNo.end(), no);
    const auto at = it - r.EntryNo.begin();
    if (it == r.EntryNo.end() || *it != no) {
        r.EntryNo.insert(it, no);
        r.Date.insert(r.Date.begin() + at, 0);
        r.Value.insert(r.Value.begin() + at, false);
    }
    return static_cast<std::size_t>(at);
}

// The number a new record or entry gets: the count as the file has it.
std::int32_t NumberFor(std::map<TDateTime, std::int32_t> &of, TDateTime key, std::int32_t &count,
                       const std::string &path, bool &fresh)
{
    // `of` and `count` are changed through their references, so a second save in the same update
    // finds the number instead of taking another. With a count of 2, a new key gets 2 and the
    // count becomes 3.
    const auto it = of.find(key);
    fresh = it == of.end();
    if (!fresh)
        return it->second;
    // Comes before the map is changed, so an overflow leaves no key without a number.
    const std::int32_t no = Grow(count, path);
    of.emplace(key, no);
    return no;
}

} // namespace

// Runs `save` on a view of the settings opened for update. The outermost call owns the view and
// ends the update; a call made while FBatch is set joins that view and leaves the writing to the
// owner.
template <class F> void TScheduleStore::Saving(F &&save)
{
    if (FBatch) {
        try {
            save(*FBatch);
        } catch (...) {
            Reindex();
            throw;
        }
        // The index is rebuilt after each joined save too, so later saves and look-ups in the same
        // batch see the new records.
        Reindex();
        return;
    }
    TDiskView view(FDataFolda);
    // Another program wrote since this store last looked: what it wrote is
    // still to be taken in, so the stamp stays the old one.
    const bool known = view.Ini.Stamp() == FIniStamp;
    // Points at a local, so both ways out below clear it before the view is gone.
    FBatch = &view;
    // Called after EndUpdate, when the stamp is that of the settings as written. Without it the
    // store would take its own save for a change by another program.
    const auto note = [&] {
        if (known)
            FIniStamp = view.Ini.Stamp();
    };
    try {
        save(view);
    } catch (...) {
        FBatch = nullptr;
        Reindex();
        // What was set before the failure is written all the same; the
        // failure the caller hears of is the first one.
        try {
            view.Ini.EndUpdate();
            note();
        } catch (const std::exception &) {
        }
        throw;
    }
    FBatch = nullptr;
    // Done before the write, so look-ups match the lists even if EndUpdate throws.
    Reindex();
    view.Ini.EndUpdate();
    note();
}

// Rereads one text file into the entry it belongs to and returns whether lines or encoding
// changed. A path that is no entry's file, or whose entry the store does not know, changes
// nothing.
bool TScheduleStore::TakeTextFile(const std::string &path, TChangedDays *days)
{
    // A dated file "yyyy_MM_dd.txt" or a yearly one "M_d.txt" of an entry
    // the store has; the names are matched by making them again.
    const auto slash = path.rfind('/');
    const std::string folder = path.substr(0, slash == std::string::npos ? 0 : slash);
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    int y = 0, m = 0, d = 0;
    TLineList *lines = nullptr;
    TTextEncoding *encoding = nullptr;
    TChangedDays touched;
    // sscanf stops after the third number and ignores the rest, so 2019_3_5.txt and
    // 2019_03_05.txt.bak get this far; the comparison with the remade path turns both away. The
    // date is checked before EncodeDate is given it.
    if (folder == ScheduleFolderPath(FDataFolda) && std::sscanf(name.c_str(), "%d_%d_%d", &y, &m, &d) == 3 &&
        IsValidDate(y, m, d) && DayTextPath(EncodeDate(y, m, d)) == path) {
        const auto ref = FindDayEntry(EncodeDate(y, m, d));
        if (!ref)
            return false;
        // The store's own record, reached through the look-up.
        auto &record = const_cast<TSchedule &>(*ref->Record);
        lines = &record.SL[ref->K];
        encoding = &record.Encoding[ref->K];
        touched.Dates.push_back(EncodeDate(y, m, d));
    } else if (folder == AllwaysScheduleFolderPath(FDataFolda) && std::sscanf(name.c_str(), "%d_%d", &m, &d) == 2 &&
               m > 0 && m <= 0xFFFF && d > 0 && d <= 0xFFFF &&
               YearlyTextPath(static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(d)) == path) {
        const TAllwaysSchedule *yearly = FindYearlyEntry(static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(d));
        if (!yearly)
            return false;
        auto &record = const_cast<TAllwaysSchedule &>(*yearly);
        lines = &record.SL;
        encoding = &record.Encoding;
        touched.Yearly.emplace_back(m, d);
    } else {
        return false;
    }
    // A file that is gone or unreadable gives an entry with no lines and its old encoding. The
    // entry itself stays, because the settings still name it.
    const auto text = ReadText(path);
    TLineList fresh = text ? TextToLines(text->Text) : TLineList{};
    const TTextEncoding freshEncoding = text ? text->Encoding : *encoding;
    // A notice about a file the store wrote itself ends here when memory already holds the same
    // lines and encoding, so it is not reported as a change.
    if (fresh == *lines && freshEncoding == *encoding)
        return false;
    *lines = std::move(fresh);
    *encoding = freshEncoding;
    if (days)
        days->Add(touched);
    return true;
}

// Takes in what other programs wrote and returns whether the contents changed. If the settings
// changed, or `changed` is null, all is reloaded; otherwise just the named text files are looked
// at.
bool TScheduleStore::CatchUpWithDisk(const std::set<std::string> *changed, TChangedDays *days)
{
    const std::string iniPath = ConfigIniPath(FDataFolda);
    if (!changed || !(StampOf(iniPath) == FIniStamp)) {
        const TIniFile ini(iniPath);
        // A settings file gone or unreadable for the moment would read as
        // no schedules at all; the store keeps what it has until it is back.
        if (ini.Status() != TReadStatus::Ok)
            return false;
        // Loaded beside the present contents, so that texts can be copied from them and the two
        // compared before anything is replaced.
        TScheduleStore fresh(FDataFolda);
        fresh.LoadReusing(ini, this, changed);
        if (fresh == *this) {
            // The comparison leaves the stamp out, so it is taken over here; otherwise the next
            // call would see the settings as changed and reload again.
            FIniStamp = fresh.FIniStamp;
            return false;
        }
        *this = std::move(fresh);
        if (days)
            days->All = true;
        return true;
    }
    bool any = false;
    // TakeTextFile stands on the left of the ||, so it runs for each path, even after one has
    // already changed.
    for (const auto &path : *changed)
        any = TakeTextFile(path, days) || any;
    return any;
}

// Saves called inside `saves` find FBatch set and share one view and one EndUpdate.
void TScheduleStore::SaveTogether(const std::function<void()> &saves)
{
    Saving([&](TDiskView &) { saves(); });
}

// Stores a day's text, mark and colour, making the month's record and the day's entry where they
// are missing. The numbers come from the settings on disk, not from memory, so a record another
// program added is not overwritten.
void TScheduleStore::SaveDayEntry(TDateTime d, std::string_view text, std::int32_t mark, std::int32_t colour)
{
    d = WholeDay(d);
    // Refused before the settings are opened, so neither memory nor disk has changed when it
    // throws.
    CheckSavable(d);
    const TDateTime m = FirstOfMonth(d);
    const std::string textPath = DayTextPath(d);
    Saving([&](TDiskView &view) {
        const std::string &path = view.Ini.FileName();
        bool freshRecord = false, freshEntry = false;
        std::int32_t i = NumberFor(view.ScheduleOfMonth, m, view.ScheduleCount, path, freshRecord);
        if (const auto later = view.LaterScheduleOfMonth.find(m); later != view.LaterScheduleOfMonth.end()) {
            // The later records are searched only if the month's first one lacks the day. With
            // records 0 and 4 for March and the 17th stored in 4, the save goes to 4; a day in
            // neither goes to 0.
            if (!view.ScheduleEntries(i, freshRecord).NoOfDate.contains(d)) {
                for (const std::int32_t j : later->second) {
                    if (view.ScheduleEntries(j, false).NoOfDate.contains(d)) {
                        i = j;
                        break;
                    }
                }
            }
        }
        auto &entries = view.ScheduleEntries(i, freshRecord);
        const std::int32_t no = NumberFor(entries.NoOfDate, d, entries.DateCount, path, freshEntry);

        TSchedule &record = RecordNumbered(Schedule, i);
        // Memory may hold another month under this number if the settings were rewritten
        // elsewhere. Its entries must not mix with this month's, so the record starts again; a
        // record just made comes this way too.
        if (record.Month != m) {
            record = TSchedule{};
            record.Index = i;
            record.Month = m;
        }
        record.DateCount = entries.DateCount;
        ScheduleCount = view.ScheduleCount;
        // The size before tells whether EntryNumbered had to make the entry. A new entry never
        // counts as unchanged, even if its text is as empty as the lines it was made with.
        const std::size_t before = record.EntryNo.size();
        const std::size_t k = EntryNumbered(record, no);
        TLineList lines = TextToLines(text);
        // Compared before the fields are overwritten below; afterwards the test would always hold.
        const bool unchanged = record.EntryNo.size() == before && record.Date[k] == d && lines == record.SL[k];
        record.Date[k] = d;
        record.SL[k] = std::move(lines);
        record.MarkNo[k] = mark;
        record.DayBackColor[k] = colour;

        // The counts, month and day are set before the text is touched. If writing the text
        // throws, Saving still writes these, so the entry exists in the settings, while its mark
        // and colour there stay as they were.
        ApplyIniWrites(view.Ini, {Set(kScheduleCount, ScheduleCount), Set(kScheduleMonth(i), m),
                                  Set(kScheduleDateCount(i), record.DateCount), Set(kScheduleDate(i, no), d)});
        WriteOrRemoveText(textPath, record.SL[k], record.Encoding[k], unchanged);
        ApplyIniWrites(view.Ini, {Set(kScheduleMarkNo(i, no), mark), Set(kScheduleDayBackColor(i, no), colour)});
    });
}

void TScheduleStore::SaveYearlyEntry(std::uint16_t month, std::uint16_t day, std::string_view text, std::int32_t mark,
                                     std::int32_t colour)
{
    const std::string textPath = YearlyTextPath(month, day);
    Saving([&](TDiskView &view) {
        std::int32_t i;
        // The yearly day is looked up on disk first, and a new number is taken only if the
        // settings have none for it.
        if (const auto it = view.YearlyOfDay.find({month, day}); it != view.YearlyOfDay.end()) {
            i = it->second;
        } else {
            i = Grow(view.AllwaysCount, view.Ini.FileName());
            view.YearlyOfDay.emplace(std::make_pair(month, day), i);
        }
        AllwaysScheduleCount = view.AllwaysCount;
        // Looked up before RecordNumbered, which would make the missing record and hide that it
        // was missing. A record with this number but another month or day does not count as known
        // and is replaced.
        const auto found = std::lower_bound(AllwaysSchedule.begin(), AllwaysSchedule.end(), i,
                                            [](const TAllwaysSchedule &r, std::int32_t n) { return r.Index < n; });
        const bool known =
            found != AllwaysSchedule.end() && found->Index == i && found->Month == month && found->Day == day;
        TAllwaysSchedule &record = RecordNumbered(AllwaysSchedule, i);
        if (!known) {
            record = TAllwaysSchedule{};
            record.Index = i;
            record.Month = month;
            record.Day = day;
        }
        TLineList lines = TextToLines(text);
        const bool unchanged = known && lines == record.SL;
        record.SL = std::move(lines);
        record.MarkNo = mark;
        record.DayBackColor = colour;

        ApplyIniWrites(view.Ini, {Set(kAllwaysScheduleCount, AllwaysScheduleCount),
                                  Set(kAllwaysScheduleMonth(i), month), Set(kAllwaysScheduleDay(i), day)});
        // A new entry without text also clears a file left over from a
        // hand-edited settings file, so that it cannot come back at the next
        // start.
        WriteOrRemoveText(textPath, record.SL, record.Encoding, unchanged);
        ApplyIniWrites(view.Ini, {Set(kAllwaysScheduleMarkNo(i), mark), Set(kAllwaysScheduleDayBackColor(i), colour)});
    });
}

// False is stored as a value of its own and does not remove the entry, so FindPersonalHoliday can
// tell it from a day never set. There is no text file; the settings hold all of it.
void TScheduleStore::SavePersonalHoliday(TDateTime d, bool value)
{
    d = WholeDay(d);
    CheckSavable(d);
    const TDateTime m = FirstOfMonth(d);
    Saving([&](TDiskView &view) {
        const std::string &path = view.Ini.FileName();
        bool freshRecord = false, freshEntry = false;
        const std::int32_t i = NumberFor(view.PersonalOfMonth, m, view.PersonalCount, path, freshRecord);
        auto &entries = view.PersonalEntries(i, freshRecord);
        const std::int32_t no = NumberFor(entries.NoOfDate, d, entries.DateCount, path, freshEntry);

        TPersonalHoliday &record = RecordNumbered(PersonalHoliday, i);
        // As in SaveDayEntry, a record that stands for another month in memory is emptied before
        // it is used.
        if (record.Month != m) {
            record = TPersonalHoliday{};
            record.Index = i;
            record.Month = m;
        }
        record.DateCount = entries.DateCount;
        PersonalHolidayValueCount = view.PersonalCount;
        const std::size_t k = EntryNumbered(record, no);
        record.Date[k] = d;
        record.Value[k] = value;

        ApplyIniWrites(view.Ini, {Set(kPersonalHolidayCount, PersonalHolidayValueCount),
                                  Set(kPersonalHolidayMonth(i), m), Set(kPersonalHolidayDateCount(i), record.DateCount),
                                  Set(kPersonalHolidayDate(i, no), d), Set(kPersonalHolidayValue(i, no), value)});
    });
}

// Replaces the yearly entry in memory with what settings and text file hold now. It goes through
// Saving for the view and the Reindex but sets nothing in the settings. If the settings have no
// such entry, memory stays as it is.
void TScheduleStore::TakeEntryFromDisk(std::uint16_t month, std::uint16_t day)
{
    Saving([&](TDiskView &view) {
        const auto it = view.YearlyOfDay.find({month, day});
        if (it == view.YearlyOfDay.end())
            return;
        const std::int32_t i = it->second;
        TAllwaysSchedule &record = RecordNumbered(AllwaysSchedule, i);
        record.Month = month;
        record.Day = day;
        record.MarkNo = Read(view.Ini, kAllwaysScheduleMarkNo(i));
        record.DayBackColor = Read(view.Ini, kAllwaysScheduleDayBackColor(i));
        const auto text = ReadText(YearlyTextPath(month, day));
        // A missing text empties the entry instead of keeping the old lines, since the disk is
        // what counts here.
        record.SL = text ? TextToLines(text->Text) : TLineList{};
        record.Encoding = text ? text->Encoding : TTextEncoding::Cp932;
        // The larger count is kept, so taking in one entry cannot lower it below the numbers
        // memory already uses.
        AllwaysScheduleCount = std::max(AllwaysScheduleCount, view.AllwaysCount);
    });
}

// Does for a dated entry what the overload above does for a yearly one. Both the month's record
// and the day's entry must be in the settings, or memory is left alone.
void TScheduleStore::TakeEntryFromDisk(TDateTime d)
{
    d = WholeDay(d);
    Saving([&](TDiskView &view) {
        const TDateTime m = FirstOfMonth(d);
        const auto month = view.ScheduleOfMonth.find(m);
        if (month == view.ScheduleOfMonth.end())
            return;
        const std::int32_t i = month->second;
        auto &entries = view.ScheduleEntries(i, false);
        const auto entry = entries.NoOfDate.find(d);
        if (entry == entries.NoOfDate.end())
            return;
        const std::int32_t no = entry->second;
        TSchedule &record = RecordNumbered(Schedule, i);
        if (record.Month != m) {
            record = TSchedule{};
            record.Index = i;
            record.Month = m;
        }
        record.DateCount = std::max(record.DateCount, entries.DateCount);
        ScheduleCount = std::max(ScheduleCount, view.ScheduleCount);
        // The entry goes in under its number on disk, so a later save of the day writes to the
        // same keys.
        const std::size_t k = EntryNumbered(record, no);
        record.Date[k] = d;
        record.MarkNo[k] = Read(view.Ini, kScheduleMarkNo(i, no));
        record.DayBackColor[k] = Read(view.Ini, kScheduleDayBackColor(i, no));
        const auto text = ReadText(DayTextPath(d));
        record.SL[k] = text ? TextToLines(text->Text) : TLineList{};
        record.Encoding[k] = text ? text->Encoding : TTextEncoding::Cp932;
    });
}

// Compares contents only: FIniStamp and the index are left out. CatchUpWithDisk relies on this to
// see that rewritten settings say the same as before.
bool TScheduleStore::operator==(const TScheduleStore &other) const
{
    return FDataFolda == other.FDataFolda && ScheduleCount == other.ScheduleCount && Schedule == other.Schedule &&
           AllwaysScheduleCount == other.AllwaysScheduleCount && AllwaysSchedule == other.AllwaysSchedule &&
           PersonalHolidayValueCount == other.PersonalHolidayValueCount && PersonalHoliday == other.PersonalHoliday;
}

void LoadScheduleStore(TScheduleStore &store, const TIniFile &ini, TDateTime today, TLineList &todayScheduleSL,
                       TLineList &tomorrowScheduleSL)
{
    store.Load(ini);
    // Each of the two calls fills one list: `today` the first, `today` + 1 the second.
    GetOneDaySchedule(store, today, today, todayScheduleSL, tomorrowScheduleSL);
    GetOneDaySchedule(store, today + 1, today, todayScheduleSL, tomorrowScheduleSL);
}

void GetOneDaySchedule(const TScheduleStore &store, TDateTime d, TDateTime today, TLineList &todayScheduleSL,
                       TLineList &tomorrowScheduleSL)
{
    // Both sides lose their time of day, so 18:00 today still counts as today. For a day that is
    // neither today nor tomorrow both lists stay as they were, which lets a caller pass any day it
    // has just saved.
    const TDateTime day = std::floor(d), first = std::floor(today);
    if (day == first)
        todayScheduleSL = store.OneDaySchedule(day);
    else if (day == first + 1)
        tomorrowScheduleSL = store.OneDaySchedule(day);
}

} // namespace veltra
