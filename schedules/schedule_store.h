// The schedule store: dated schedules, yearly schedules and personal holiday
// overrides, kept in "Config.ini" and in one text file per entry with text.
//
// Records are numbered by their section in the settings file ("Schedule" + i
// and so on) and that number never changes. A hand-edited file may claim far
// more records (or entries) than it holds; only those actually present are
// kept in memory, each with its number, so loading costs what the file's size
// costs. Absent records could only ever have had the month 0, which no
// look-up matches, so leaving them out changes no result.
#pragma once

#include "model/changed_days.h"
#include "platform/atomic_file.h"
#include "platform/date_time.h"
#include "schedules/schedule_text.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace veltra {

class TIniFile;

// The dated entries of one calendar month.
struct TSchedule {
    std::int32_t Index = 0;     // section "Schedule" + Index
    TDateTime Month = 0;        // first day of the month; 0 when it could not be read
    std::int32_t DateCount = 0; // "DateCount": the entry numbers in use are below it
    // Parallel lists, one element per entry, in the order first stored.
    std::vector<std::int32_t> EntryNo; // k of the keys "Date" + k, "MarkNo" + k, ...
    std::vector<TDateTime> Date;
    std::vector<TLineList> SL;
    std::vector<std::int32_t> MarkNo;       // 0 none, 1..5 the editor's marks
    std::vector<std::int32_t> DayBackColor; // -1 none
    std::vector<TTextEncoding> Encoding;    // of the entry's text file
    bool operator==(const TSchedule &) const = default;
};

// One yearly entry: a month and day of every year.
struct TAllwaysSchedule {
    std::int32_t Index = 0; // section "AllwaysSchedule" + Index
    std::uint16_t Month = 0;
    std::uint16_t Day = 0;
    TLineList SL;
    std::int32_t MarkNo = 0;
    std::int32_t DayBackColor = -1;
    TTextEncoding Encoding = TTextEncoding::Cp932;
    bool operator==(const TAllwaysSchedule &) const = default;
};

// The personal holiday overrides of one month.
struct TPersonalHoliday {
    std::int32_t Index = 0; // sections "PersonalHolidayValue" + Index
    TDateTime Month = 0;
    std::int32_t DateCount = 0;
    std::vector<std::int32_t> EntryNo;
    std::vector<TDateTime> Date;
    std::vector<bool> Value; // true: a holiday; false: not a holiday
    bool operator==(const TPersonalHoliday &) const = default;
};

// Where a dated entry lives; valid until the next save.
struct TDayEntryRef {
    const TSchedule *Record;
    std::size_t K; // position in the record's lists (not its EntryNo)
};

class TScheduleStore {
public:
    explicit TScheduleStore(std::string dataFolda);

    const std::string &DataFolda() const { return FDataFolda; }

    // Counts as the settings file has them: a new record gets the number
    // Count and Count grows by one.
    std::int32_t ScheduleCount = 0;
    std::vector<TSchedule> Schedule; // by Index, ascending
    std::int32_t AllwaysScheduleCount = 0;
    std::vector<TAllwaysSchedule> AllwaysSchedule;
    std::int32_t PersonalHolidayValueCount = 0;
    std::vector<TPersonalHoliday> PersonalHoliday;

    // Replaces the contents with what `ini` and the text files hold: yearly
    // entries, dated entries, personal overrides.
    void Load(const TIniFile &ini);

    // Takes in what other programs changed on disk since the store last
    // read or wrote it. `changed` names the files reported changed (paths
    // as DayTextPath, YearlyTextPath and ConfigIniPath make them); only
    // those are read, and "Config.ini" only when its stamp is not the one
    // this store last saw, so the store's own saves cost nothing here.
    // Without `changed` (changes were lost), everything is read again. A
    // settings file that cannot be read leaves the store as it is. Returns
    // whether the store changed, and adds to `days` (when given) which.
    bool CatchUpWithDisk(const std::set<std::string> *changed, TChangedDays *days = nullptr);

    // Look-ups; the first match in record order wins.
    std::optional<TDayEntryRef> FindDayEntry(TDateTime d) const;
    const TAllwaysSchedule *FindYearlyEntry(std::uint16_t month, std::uint16_t day) const;
    const TAllwaysSchedule *FindYearlyEntry(TDateTime d) const;
    // nullopt when the user has not overridden the day.
    std::optional<bool> FindPersonalHoliday(TDateTime d) const;

    // The day's schedule lines: the yearly lines, then the dated lines.
    TLineList OneDaySchedule(TDateTime d) const;

    // Each save takes the data folder's lock (so that another program's
    // save is never lost or overwritten), reads "Config.ini" as it is on
    // disk now, finds the entry there (numbers of records and entries are
    // the file's, also where another program added some since this store
    // was loaded), changes memory and writes the entry's text file and the
    // settings file once. A failure throws TFileError (the system's error
    // text in what()) and ends the save there: the change in memory and the
    // keys set before it stay. A day outside the years 1..9999 throws
    // std::invalid_argument and changes nothing.
    void SaveDayEntry(TDateTime d, std::string_view text, std::int32_t mark, std::int32_t colour);
    void SaveYearlyEntry(std::uint16_t month, std::uint16_t day, std::string_view text, std::int32_t mark,
                         std::int32_t colour);
    void SavePersonalHoliday(TDateTime d, bool value);

    // The saves `saves` makes share one take of the lock, one read and one
    // write of "Config.ini" (an import of many days). Throws what they
    // throw; what was saved before stays saved.
    void SaveTogether(const std::function<void()> &saves);
    // Memory takes the dated entry of d (or the yearly entry of a month and
    // day) as the files hold it now. Inside SaveTogether, a change merged
    // into what memory then holds keeps what another program saved a
    // moment before.
    void TakeEntryFromDisk(TDateTime d);
    void TakeEntryFromDisk(std::uint16_t month, std::uint16_t day);

    // Editor text that was not saved when the program had to end: kept as
    // UTF-8 beside the settings until that day's entry is opened again. A
    // failure throws TFileError.
    void SaveDraft(TDateTime d, bool yearly, std::string_view text);
    // The draft of the entry, removed as it is handed over; nullopt when none.
    std::optional<std::string> TakeDraft(TDateTime d, bool yearly);
    // "Draft_2019_03_05.txt", or "Draft_Allways_3_5.txt" for the yearly entry.
    std::string DraftPath(TDateTime d, bool yearly) const;

    // "Schedule/2019_03_05.txt" and "AllwaysSchedule/3_5.txt" in the data folder.
    std::string DayTextPath(TDateTime d) const;
    std::string YearlyTextPath(std::uint16_t month, std::uint16_t day) const;

    // The text of the dated (or yearly) entry of d as its file holds it now,
    // lines joined by CR LF; empty without a file. Another program may have
    // written it since the store was loaded.
    std::string DiskText(TDateTime d, bool yearly) const;

    // Same entries, texts and numbers: a fresh load that equals the store
    // holds nothing another program changed.
    bool operator==(const TScheduleStore &other) const;

private:
    struct TDiskView;
    template <class F> void Saving(F &&save);
    // Load, taking the texts of files not in `changed` from `previous`.
    void LoadReusing(const TIniFile &ini, const TScheduleStore *previous, const std::set<std::string> *changed);
    bool TakeTextFile(const std::string &path, TChangedDays *days);
    void Reindex();

    // Where each month's (and yearly day's) first record is, so that a
    // look-up costs the same in a store of many years; rebuilt after every
    // change of the records. Code that fills the public arrays itself
    // leaves it behind (the sizes tell), and the look-ups then scan.
    struct TIndex {
        std::size_t Records = 0, Yearly = 0, Personal = 0;
        std::map<TDateTime, std::size_t> Month, PersonalMonth;
        std::map<std::pair<std::uint16_t, std::uint16_t>, std::size_t> Day;
    };
    TIndex FIndex;

    std::string FDataFolda;
    TFileStamp FIniStamp;        // "Config.ini" as this store last read or wrote it
    TDiskView *FBatch = nullptr; // the files as SaveTogether found them
};

// The controller's start-up step: loads the store from the open settings file
// and builds today's and tomorrow's schedule lines.
void LoadScheduleStore(TScheduleStore &store, const TIniFile &ini, TDateTime today, TLineList &todayScheduleSL,
                       TLineList &tomorrowScheduleSL);

// Rebuilds today's list when d is today, tomorrow's when d is tomorrow, and
// leaves both alone for any other day.
void GetOneDaySchedule(const TScheduleStore &store, TDateTime d, TDateTime today, TLineList &todayScheduleSL,
                       TLineList &tomorrowScheduleSL);

} // namespace veltra
