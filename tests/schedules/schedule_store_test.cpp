#include "schedules/schedule_store.h"

#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <gtest/gtest.h>

namespace veltra {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

// Takes just text that code page 932 can hold, since the result is dereferenced without a check.
std::string Cp932(const std::string &utf8)
{
    return *Utf8ToCp932(utf8);
}

const std::string kMeeting = "\xE4\xBC\x9A\xE8\xAD\xB0";              // "meeting"
const std::string kBirthday = "\xE8\xAA\x95\xE7\x94\x9F\xE6\x97\xA5"; // "birthday"
const std::string kCake = "\xF0\x9F\x8E\x82";                         // an emoji

class ScheduleStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CreateDataFolder(Data)); }
    // The hook outlives the test that sets it, so it is removed here even when an assertion ended
    // the test early.
    void TearDown() override { SetWriteFaultHookForTesting(nullptr); }

    // A second store filled from the disk, as after a restart. The constructor alone reads no
    // entries; that takes Load with the settings file.
    TScheduleStore Loaded() const
    {
        TScheduleStore store(Data);
        store.Load(TIniFile(ConfigIniPath(Data)));
        return store;
    }
    std::string DayFile(const char *name) const { return Data + "/Schedule/" + name; }
    // Yearly files are named without leading zeros, as in 3_5.txt, while dated ones have them, as
    // in 2019_03_05.txt.
    std::string YearFile(const char *name) const { return Data + "/AllwaysSchedule/" + name; }

    test::TTempFolder Dir;
    std::string Data = DataFolderOf(Dir.Path());
};

// A data folder as the old platform left it: code page 932, CR LF, the
// personal-holiday header with its capital S, a UTF-16 text among the others.
TEST_F(ScheduleStoreTest, LoadsTheOldPlatformsDataFolder)
{
    // Date1 has no leading zeros and must still be read as 9 March.
    WriteBytes(ConfigIniPath(Data),
               "[Schedule]\r\nIsAlarm=1\r\nCount=2\r\n"
               "[Schedule0]\r\nMonth=2019/03/01\r\nDateCount=2\r\n"
               "Date0=2019/03/05\r\nMarkNo0=1\r\nDayBackColor0=-1\r\n"
               "Date1=2019/3/9\r\nMarkNo1=3\r\nDayBackColor1=12042541\r\n"
               "[Schedule1]\r\nMonth=2019/04/01\r\nDateCount=1\r\nDate0=2019/04/01\r\nMarkNo0=0\r\nDayBackColor0=-1\r\n"
               "[AllwaysSchedule]\r\nCount=1\r\n"
               "[AllwaysSchedule0]\r\nMonth=3\r\nDay=5\r\nMarkNo=5\r\nDayBackColor=255\r\n"
               "[PersonalHolidayValue]\r\nCount=1\r\n"
               "[PerSonalHolidayValue0]\r\nMonth=2019/03/01\r\nDateCount=2\r\nDate0=2019/03/05\r\nValue0=1\r\n"
               "Date1=2019/03/09\r\nValue1=0\r\n");
    WriteBytes(DayFile("2019_03_05.txt"), Cp932("[10:00] " + kMeeting + "\r\nsecond line\r\n"));
    // The length is given because the text contains NUL bytes, at which a plain literal would end:
    // 2 bytes of mark and 4 characters of 2 bytes make 10.
    WriteBytes(DayFile("2019_03_09.txt"), std::string("\xFF\xFE"
                                                      "a\0b\0\r\0\n\0",
                                                      10));
    WriteBytes(YearFile("3_5.txt"), Cp932(kBirthday + "\r\n"));
    // Files no entry refers to are never read.
    WriteBytes(DayFile("2019_03_06.txt"), "stray\r\n");

    const TScheduleStore store = Loaded();
    ASSERT_EQ(store.ScheduleCount, 2);
    ASSERT_EQ(store.Schedule.size(), 2u);
    const TSchedule &march = store.Schedule[0];
    EXPECT_EQ(march.Month, EncodeDate(2019, 3, 1));
    // The lists of a record run in parallel: position 1 in Date, MarkNo, DayBackColor, SL and
    // Encoding is the same entry, 9 March.
    EXPECT_EQ(march.Date, (std::vector<TDateTime>{EncodeDate(2019, 3, 5), EncodeDate(2019, 3, 9)}));
    EXPECT_EQ(march.MarkNo, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(march.DayBackColor, (std::vector<std::int32_t>{-1, 12042541}));
    EXPECT_EQ(march.SL[1], TLineList{"ab"});
    EXPECT_EQ(march.Encoding[1], TTextEncoding::Utf16LE);
    ASSERT_EQ(store.AllwaysSchedule.size(), 1u);
    EXPECT_EQ(store.AllwaysSchedule[0].MarkNo, 5);

    // Yearly lines first, then the dated ones.
    EXPECT_EQ(store.OneDaySchedule(EncodeDate(2019, 3, 5)),
              (TLineList{kBirthday, "[10:00] " + kMeeting, "second line"}));
    // The yearly entry applies in a year that has no dated record at all.
    EXPECT_EQ(store.OneDaySchedule(EncodeDate(2020, 3, 5)), TLineList{kBirthday});
    EXPECT_EQ(store.OneDaySchedule(EncodeDate(2019, 3, 6)), TLineList{});

    // Three answers are kept apart: a holiday, expressly no holiday, and no setting.
    EXPECT_EQ(store.FindPersonalHoliday(EncodeDate(2019, 3, 5)), true);
    EXPECT_EQ(store.FindPersonalHoliday(EncodeDate(2019, 3, 9)), false);
    EXPECT_EQ(store.FindPersonalHoliday(EncodeDate(2019, 3, 10)), std::nullopt);
}

TEST_F(ScheduleStoreTest, DayEntriesAreAppendedOnceAndKeptWhenCleared)
{
    TScheduleStore store(Data);
    const TDateTime d5 = EncodeDate(2019, 3, 5), d9 = EncodeDate(2019, 3, 9);
    // The second save of the same day must change the entry already there, which the DateCount of
    // 2 below confirms together with d9.
    store.SaveDayEntry(d5, kMeeting, 1, -1);
    store.SaveDayEntry(d5, kMeeting + "\r\n2", 2, 255);
    store.SaveDayEntry(d9, "x", 0, -1);
    store.SaveDayEntry(EncodeDate(2019, 4, 1), "y", 0, -1);

    // A new text that code page 932 holds is written in it, without a mark.
    EXPECT_EQ(ReadBytes(DayFile("2019_03_05.txt")), Cp932(kMeeting + "\r\n2\r\n"));
    TIniFile ini(ConfigIniPath(Data));
    // Count numbers the months and DateCount the days within one, so the day in April opens
    // Schedule1.
    EXPECT_EQ(ini.ReadInteger("Schedule", "Count", 0), 2);
    EXPECT_EQ(ini.ReadInteger("Schedule0", "DateCount", 0), 2);
    EXPECT_EQ(ini.ReadString("Schedule0", "Date1", ""), "2019/03/09");
    EXPECT_EQ(ini.ReadString("Schedule1", "Month", ""), "2019/04/01");

    // An empty text removes the file but not the entry, since the mark and the colour still need
    // it.
    store.SaveDayEntry(d5, "", 4, 100);
    EXPECT_FALSE(fs::exists(DayFile("2019_03_05.txt")));

    const TScheduleStore again = Loaded();
    ASSERT_EQ(again.Schedule.size(), 2u);
    EXPECT_EQ(again.Schedule[0].Date, (std::vector<TDateTime>{d5, d9}));
    EXPECT_EQ(again.Schedule[0].SL[0], TLineList{});
    EXPECT_EQ(again.Schedule[0].MarkNo[0], 4);
    EXPECT_EQ(again.Schedule[0].DayBackColor[0], 100);
    EXPECT_EQ(again.Schedule[0].SL[1], TLineList{"x"});
}

TEST_F(ScheduleStoreTest, MarkedFilesKeepTheirEncodingAndUnstorableTextGetsUtf8)
{
    WriteBytes(ConfigIniPath(Data), "[Schedule]\r\nCount=1\r\n[Schedule0]\r\nMonth=2019/03/01\r\nDateCount=2\r\n"
                                    "Date0=2019/03/05\r\nDate1=2019/03/06\r\n");
    WriteBytes(DayFile("2019_03_05.txt"), "\xEF\xBB\xBF"
                                          "old\r\n");
    // Big-endian UTF-16: 2 bytes of mark and 5 characters of 2 bytes make the 12 given, needed
    // because of the NUL bytes.
    WriteBytes(DayFile("2019_03_06.txt"), std::string("\xFE\xFF\0o\0l\0d\0\r\0\n", 12));
    TScheduleStore store = Loaded();
    // Both files start with a byte order mark, so a save keeps their encoding. 7 March has no file
    // yet, and code page 932 has no emoji, so that text goes out as UTF-8 with a mark.
    store.SaveDayEntry(EncodeDate(2019, 3, 5), "new", 0, -1);
    store.SaveDayEntry(EncodeDate(2019, 3, 6), "new", 0, -1);
    store.SaveDayEntry(EncodeDate(2019, 3, 7), kCake + " " + kBirthday, 0, -1);
    EXPECT_EQ(ReadBytes(DayFile("2019_03_05.txt")), "\xEF\xBB\xBF"
                                                    "new\r\n");
    EXPECT_EQ(ReadBytes(DayFile("2019_03_06.txt")), std::string("\xFE\xFF\0n\0e\0w\0\r\0\n", 12));
    EXPECT_EQ(ReadBytes(DayFile("2019_03_07.txt")), "\xEF\xBB\xBF" + kCake + " " + kBirthday + "\r\n");

    // The emoji survives a restart.
    EXPECT_EQ(Loaded().OneDaySchedule(EncodeDate(2019, 3, 7)), TLineList{kCake + " " + kBirthday});
}

// Changing only the mark or the colour leaves the text file as it is, even
// when its bytes do not decode (here a code page 932 lead byte without a
// character) and writing back the decoded lines would lose them.
TEST_F(ScheduleStoreTest, ASaveWithTheSameTextLeavesTheTextFileUntouched)
{
    WriteBytes(ConfigIniPath(Data), "[Schedule]\r\nCount=1\r\n[Schedule0]\r\nMonth=2019/03/01\r\nDateCount=1\r\n"
                                    "Date0=2019/03/05\r\nMarkNo0=0\r\nDayBackColor0=-1\r\n"
                                    "[AllwaysSchedule]\r\nCount=1\r\n[AllwaysSchedule0]\r\nMonth=3\r\nDay=5\r\n"
                                    "MarkNo=0\r\nDayBackColor=-1\r\n");
    const std::string bytes = Cp932(kMeeting) + "\x85\x40x\r\n";
    WriteBytes(DayFile("2019_03_05.txt"), bytes);
    WriteBytes(YearFile("3_5.txt"), bytes);
    TScheduleStore store = Loaded();
    const TDateTime d = EncodeDate(2019, 3, 5);
    const auto entry = store.FindDayEntry(d);
    ASSERT_TRUE(entry);
    // What the editor shows: the decoded lines, with U+FFFD for the lost bytes.
    const std::string shown = LinesToText(entry->Record->SL[entry->K]);
    // The text equals the lines in memory, so the save has just the mark and the colour to write.
    // Writing the lines would put U+FFFD, or what replaces it, in place of the original bytes.
    store.SaveDayEntry(d, shown, 3, 255);
    store.SaveYearlyEntry(3, 5, LinesToText(store.FindYearlyEntry(3, 5)->SL), 2, 7);
    EXPECT_EQ(ReadBytes(DayFile("2019_03_05.txt")), bytes);
    EXPECT_EQ(ReadBytes(YearFile("3_5.txt")), bytes);
    TIniFile ini(ConfigIniPath(Data));
    EXPECT_EQ(ini.ReadInteger("Schedule0", "MarkNo0", 0), 3);
    EXPECT_EQ(ini.ReadInteger("AllwaysSchedule0", "DayBackColor", 0), 7);

    // A changed text is written, and the old bytes go.
    store.SaveDayEntry(d, shown + "!", 3, 255);
    EXPECT_NE(ReadBytes(DayFile("2019_03_05.txt")), bytes);
}

TEST_F(ScheduleStoreTest, YearlyEntries)
{
    TScheduleStore store(Data);
    store.SaveYearlyEntry(2, 29, kBirthday, 2, -1);
    store.SaveYearlyEntry(3, 5, "a", 0, -1);
    // Month and day identify a yearly entry, so this changes the first one and the count stays at
    // 2.
    store.SaveYearlyEntry(2, 29, kBirthday + "!", 3, 7);
    ASSERT_EQ(store.AllwaysScheduleCount, 2);
    EXPECT_EQ(ReadBytes(YearFile("2_29.txt")), Cp932(kBirthday + "!\r\n"));

    const TScheduleStore again = Loaded();
    EXPECT_EQ(again.OneDaySchedule(EncodeDate(2020, 2, 29)), TLineList{kBirthday + "!"});
    EXPECT_EQ(again.OneDaySchedule(EncodeDate(2019, 3, 1)), TLineList{}); // no 29 February in 2019
    ASSERT_NE(again.FindYearlyEntry(2, 29), nullptr);
    EXPECT_EQ(again.FindYearlyEntry(2, 29)->MarkNo, 3);
    EXPECT_EQ(again.FindYearlyEntry(2, 29)->DayBackColor, 7);

    // As with dated entries, an empty text deletes the file while the entry stays for its mark.
    store.SaveYearlyEntry(3, 5, "", 1, -1);
    EXPECT_FALSE(fs::exists(YearFile("3_5.txt")));
    EXPECT_EQ(Loaded().FindYearlyEntry(3, 5)->MarkNo, 1);
}

TEST_F(ScheduleStoreTest, PersonalHolidaysUseTheCapitalSHeader)
{
    TScheduleStore store(Data);
    store.SavePersonalHoliday(EncodeDate(2019, 5, 7), true);
    store.SavePersonalHoliday(EncodeDate(2019, 5, 8), false);
    // Changes the value saved first; the month still has two dates, and the last value wins after
    // loading.
    store.SavePersonalHoliday(EncodeDate(2019, 5, 7), false);
    const std::string bytes = ReadBytes(ConfigIniPath(Data));
    // The raw bytes are compared because the spelling of the header matters here, and a look-up by
    // name might not tell the two apart.
    EXPECT_NE(bytes.find("[PerSonalHolidayValue0]\r\nMonth=2019/05/01\r\nDateCount=2\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("[PersonalHolidayValue0]"), std::string::npos);

    const TScheduleStore again = Loaded();
    EXPECT_EQ(again.FindPersonalHoliday(EncodeDate(2019, 5, 7)), false);
    EXPECT_EQ(again.FindPersonalHoliday(EncodeDate(2019, 5, 8)), false);
    ASSERT_EQ(again.PersonalHoliday.size(), 1u);
    EXPECT_EQ(again.PersonalHoliday[0].Date.size(), 2u);
}

TEST_F(ScheduleStoreTest, DamagedSettingsLoadFromWhatIsThere)
{
    // Counts far beyond the sections present, garbage values, a missing month
    // and an out-of-range entry: loading costs what the file holds.
    WriteBytes(ConfigIniPath(Data),
               "[Schedule]\r\nCount=2000000000\r\n"
               "[Schedule0]\r\nMonth=garbage\r\nDateCount=5\r\nDate0=2019/03/05\r\n"
               "[Schedule7]\r\nMonth=2019/03/01\r\nDateCount=2000000000\r\nDate3=2019/03/05\r\nMarkNo3=x\r\n"
               "Date2000000001=2019/03/06\r\n"
               "[Schedule007]\r\nMonth=2019/04/01\r\nDateCount=1\r\nDate0=2019/04/02\r\n"
               "[AllwaysSchedule]\r\nCount=-4\r\n[AllwaysSchedule0]\r\nMonth=3\r\nDay=5\r\n"
               "[PersonalHolidayValue]\r\nCount=$7FFFFFFF\r\n"
               "[PerSonalHolidayValue99]\r\nMonth=2019/03/01\r\nDateCount=9\r\nDate8=2019/03/05\r\nValue8=1\r\n");
    TScheduleStore store = Loaded();
    // The count is kept as read, though just two sections were found, because the number of the
    // next new record comes from it.
    EXPECT_EQ(store.ScheduleCount, 2000000000);
    ASSERT_EQ(store.Schedule.size(), 2u); // Schedule007 is not how record 7 is named
    // A month that cannot be read leaves the record in place without days.
    EXPECT_EQ(store.Schedule[0].Date.size(), 0u);
    ASSERT_EQ(store.Schedule[1].Date.size(), 1u);
    // The entry is first in the list but keeps its number 3 from the file, so that a later save
    // writes to Date3 and MarkNo3. Date2000000001 lies beyond DateCount and is left out.
    EXPECT_EQ(store.Schedule[1].EntryNo[0], 3);
    EXPECT_EQ(store.Schedule[1].MarkNo[0], 0);
    // A negative count gives no records, although a section 0 is there.
    EXPECT_TRUE(store.AllwaysSchedule.empty());
    // Record 99 is within the count of $7FFFFFFF, and entry 8 within its DateCount of 9. That
    // count is also the largest 32-bit integer, so a new month would have no number left, as the
    // last check here shows.
    EXPECT_EQ(store.FindPersonalHoliday(EncodeDate(2019, 3, 5)), true);

    // The numbering stays as the file says: a new month goes after "Count",
    // a new day after "DateCount".
    store.SaveDayEntry(EncodeDate(2019, 3, 6), "", 1, -1);
    store.SaveDayEntry(EncodeDate(2019, 6, 1), "", 1, -1);
    TIniFile ini(ConfigIniPath(Data));
    EXPECT_EQ(ini.ReadInteger("Schedule", "Count", 0), 2000000001);
    // Numbers start at 0, so the old count of 2000000000 is itself the number of the new day, and
    // the count then goes up by one. The new month below follows the same rule.
    EXPECT_EQ(ini.ReadString("Schedule7", "Date2000000000", ""), "2019/03/06");
    EXPECT_EQ(ini.ReadInteger("Schedule7", "DateCount", 0), 2000000001);
    EXPECT_EQ(ini.ReadString("Schedule2000000000", "Month", ""), "2019/06/01");

    // No room for another record: refused, not wrapped round to a negative number.
    EXPECT_THROW(store.SavePersonalHoliday(EncodeDate(2019, 8, 1), true), TFileError);
}

TEST_F(ScheduleStoreTest, AnOversizedTextFileGivesItsWholeLeadingLines)
{
    WriteBytes(ConfigIniPath(Data), "[AllwaysSchedule]\r\nCount=1\r\n[AllwaysSchedule0]\r\nMonth=1\r\nDay=1\r\n");
    // UTF-16LE lines of U+4E0A, whose low byte is a line feed: the cut must
    // fall between characters, not on that byte.
    std::string bytes = "\xFF\xFE";
    // 200,000 lines of 6 bytes make 1,200,000 bytes. The bounds below put the cut between about
    // 1,020,000 and 1,200,000 bytes.
    for (int i = 0; i < 200000; ++i)
        bytes += std::string("\x0A\x4E\r\0\n\0", 6);
    WriteBytes(YearFile("1_1.txt"), bytes);
    // The lines are copied out, because the store is a temporary that ends with this statement.
    const TLineList lines = Loaded().AllwaysSchedule.at(0).SL;
    EXPECT_GT(lines.size(), 170000u);
    EXPECT_LT(lines.size(), 200000u);
    // Every line must be that one character: half a character or a broken last line would make the
    // count fall short.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "\xE4\xB8\x8A"), static_cast<long>(lines.size()));
}

TEST_F(ScheduleStoreTest, ManyEntriesOfOneLargeFileStayWithinABound)
{
    // 200 entries of one day, its text a megabyte of line breaks: each copy
    // of its lines cost 16 MB, and the lot aborted every start.
    std::string ini = "[Schedule]\r\nCount=1\r\n[Schedule0]\r\nMonth=2024/05/01\r\nDateCount=200\r\n";
    // All entries share one date and therefore one text file.
    for (int k = 0; k < 200; ++k)
        ini += "Date" + std::to_string(k) + "=2024/05/01\r\n";
    WriteBytes(ConfigIniPath(Data), ini);
    std::string breaks;
    // 524,288 line breaks of 2 bytes make exactly 1 MiB, read as as many empty lines.
    for (int i = 0; i < 512 * 1024; ++i)
        breaks += "\r\n";
    WriteBytes(DayFile("2024_05_01.txt"), breaks);

    const TScheduleStore store = Loaded();
    const TSchedule &r = store.Schedule.at(0);
    // The entries themselves all stay; the bound is on the lines they hold.
    ASSERT_EQ(r.SL.size(), 200u);
    std::size_t total = 0;
    for (const auto &sl : r.SL)
        total += sl.size();
    // 2,097,152 lines at most, four full copies of the file, where 200 copies would be
    // 104,857,600.
    EXPECT_LE(total, 4u * 512 * 1024);
    // The entry a look-up reaches has its text.
    EXPECT_EQ(store.OneDaySchedule(EncodeDate(2024, 5, 1)).size(), 512u * 1024);
}

TEST_F(ScheduleStoreTest, TodayAndTomorrowLists)
{
    TScheduleStore store(Data);
    const TDateTime today = EncodeDate(2019, 3, 5);
    store.SaveYearlyEntry(3, 5, "yearly", 0, -1);
    store.SaveDayEntry(today, "dated", 0, -1);
    store.SaveDayEntry(today + 1, "next", 0, -1);

    TLineList todaySL, tomorrowSL;
    // Loads the store and fills both lists in one call: today's with the yearly line before the
    // dated one, and tomorrow's.
    LoadScheduleStore(store, TIniFile(ConfigIniPath(Data)), today, todaySL, tomorrowSL);
    EXPECT_EQ(todaySL, (TLineList{"yearly", "dated"}));
    EXPECT_EQ(tomorrowSL, TLineList{"next"});

    store.SaveDayEntry(today + 2, "later", 0, -1);
    // The day just saved is neither today nor tomorrow, so both lists must come out as before.
    GetOneDaySchedule(store, today + 2, today, todaySL, tomorrowSL);
    EXPECT_EQ(todaySL, (TLineList{"yearly", "dated"}));
    EXPECT_EQ(tomorrowSL, TLineList{"next"});
    // 1.75 days on is tomorrow at 18:00 and 0.5 is today at noon; the comparison has to use whole
    // days.
    GetOneDaySchedule(store, today + 1.75, today + 0.5, todaySL, tomorrowSL); // times of day do not count
    EXPECT_EQ(tomorrowSL, TLineList{"next"});
}

TEST_F(ScheduleStoreTest, AFailedTextWriteEndsTheSaveAndKeepsTheOldFile)
{
    TScheduleStore store(Data);
    const TDateTime d = EncodeDate(2019, 3, 5);
    store.SaveDayEntry(d, "old", 1, -1);
    SetWriteFaultHookForTesting([calls = 0](std::string_view step) mutable {
        // The text file is the save's first replacement; Config.ini follows.
        return step == "rename" && ++calls == 1 ? EACCES : 0;
    });
    EXPECT_THROW(store.SaveDayEntry(d, "new", 2, -1), TFileError);
    SetWriteFaultHookForTesting(nullptr);
    EXPECT_EQ(ReadBytes(DayFile("2019_03_05.txt")), "old\r\n");
    EXPECT_EQ(store.Schedule[0].SL[0], TLineList{"new"}); // memory keeps the change
    EXPECT_EQ(TIniFile(ConfigIniPath(Data)).ReadInteger("Schedule0", "MarkNo0", 0), 1);
}

// Two stores loaded from the same folder (the calendar and veltra-cal) save
// in turn, each knowing nothing of the other's saves: every save finds its
// record and entry numbers in the file as it is now, so neither overwrites
// the other, and each save writes Config.ini once.
TEST_F(ScheduleStoreTest, StoresLoadedTogetherKeepEachOthersRecords)
{
    TScheduleStore a = Loaded(), b = Loaded();
    const TDateTime march = EncodeDate(2019, 3, 1), april = EncodeDate(2019, 4, 1);
    int renames = 0;
    SetWriteFaultHookForTesting([&](std::string_view step) {
        renames += step == "rename";
        return 0;
    });
    a.SaveDayEntry(march + 4, "a 5th", 1, -1);
    EXPECT_EQ(renames, 2); // the text file and Config.ini, once each
    b.SaveDayEntry(april, "b april", 0, -1);
    b.SaveDayEntry(march + 8, "b 9th", 2, -1);
    a.SaveDayEntry(march + 9, "a 10th", 3, -1);
    b.SaveDayEntry(march + 4, "b 5th", 4, -1); // a's entry, saved over
    a.SaveYearlyEntry(3, 5, "a yearly", 0, -1);
    b.SaveYearlyEntry(3, 5, "", 5, -1);
    b.SaveYearlyEntry(12, 24, "b yearly", 0, -1);
    a.SavePersonalHoliday(march + 1, true);
    b.SavePersonalHoliday(march + 2, false);
    renames = 0;
    a.SavePersonalHoliday(april + 1, true);
    EXPECT_EQ(renames, 1);
    SetWriteFaultHookForTesting(nullptr);

    const TScheduleStore after = Loaded();
    EXPECT_EQ(after.ScheduleCount, 2);
    ASSERT_EQ(after.Schedule.size(), 2u);
    EXPECT_EQ(after.Schedule[0].Month, march);
    EXPECT_EQ(after.Schedule[0].EntryNo, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(after.Schedule[1].Month, april);
    EXPECT_EQ(after.OneDaySchedule(march + 4), TLineList{"b 5th"});
    EXPECT_EQ(after.OneDaySchedule(march + 8), TLineList{"b 9th"});
    EXPECT_EQ(after.OneDaySchedule(march + 9), TLineList{"a 10th"});
    EXPECT_EQ(after.OneDaySchedule(april), TLineList{"b april"});
    EXPECT_EQ(after.FindDayEntry(march + 4)->Record->MarkNo[0], 4);
    EXPECT_EQ(after.AllwaysScheduleCount, 2);
    EXPECT_EQ(after.FindYearlyEntry(3, 5)->MarkNo, 5);
    EXPECT_EQ(after.FindYearlyEntry(3, 5)->SL, TLineList{});
    EXPECT_FALSE(fs::exists(YearFile("3_5.txt")));
    EXPECT_EQ(after.FindYearlyEntry(12, 24)->SL, TLineList{"b yearly"});
    EXPECT_EQ(after.PersonalHolidayValueCount, 2);
    EXPECT_EQ(after.FindPersonalHoliday(march + 1), true);
    EXPECT_EQ(after.FindPersonalHoliday(march + 2), false);
    EXPECT_EQ(after.FindPersonalHoliday(april + 1), true);

    // What a store saved is in its memory under the file's numbers; what it
    // never saw is for the next load (or TakeEntryFromDisk) to bring.
    EXPECT_EQ(b.FindDayEntry(march + 9), std::nullopt);
    b.TakeEntryFromDisk(march + 9);
    EXPECT_EQ(b.OneDaySchedule(march + 9), TLineList{"a 10th"});
    EXPECT_EQ(b.Schedule[0].EntryNo, (std::vector<std::int32_t>{0, 1, 2}));
    a.TakeEntryFromDisk(12, 24);
    EXPECT_EQ(a.FindYearlyEntry(12, 24)->SL, TLineList{"b yearly"});
}

// Catching up with the disk reads the files reported changed and
// "Config.ini" only when another program replaced it: the store's own saves
// change nothing, and a text nobody reported is not read.
TEST_F(ScheduleStoreTest, CatchingUpReadsOnlyWhatChanged)
{
    const TDateTime d1 = EncodeDate(2019, 3, 5), d2 = EncodeDate(2019, 3, 6), d3 = EncodeDate(2019, 7, 1);
    TScheduleStore store = Loaded();
    store.SaveDayEntry(d1, "one", 0, -1);
    store.SaveDayEntry(d2, "two", 0, -1);
    store.SaveYearlyEntry(4, 1, "every year", 0, -1);
    const std::set<std::string> own{ConfigIniPath(Data), store.DayTextPath(d1), store.YearlyTextPath(4, 1)};
    EXPECT_FALSE(store.CatchUpWithDisk(&own));

    {
        TScheduleStore other = Loaded();
        other.SaveDayEntry(d1, "one, changed", 2, -1);
        other.SaveDayEntry(d3, "new month", 0, -1);
    }
    WriteBytes(DayFile("2019_03_06.txt"), "two, unreported\r\n");
    const std::set<std::string> reported{ConfigIniPath(Data), store.DayTextPath(d1)};
    EXPECT_TRUE(store.CatchUpWithDisk(&reported));
    EXPECT_EQ(store.OneDaySchedule(d1), TLineList{"one, changed"});
    EXPECT_EQ(store.FindDayEntry(d1)->Record->MarkNo[0], 2);
    EXPECT_EQ(store.OneDaySchedule(d3), TLineList{"new month"});
    EXPECT_EQ(store.OneDaySchedule(d2), TLineList{"two"});

    const std::set<std::string> text{store.DayTextPath(d2), store.DayTextPath(d1)};
    TChangedDays days;
    EXPECT_TRUE(store.CatchUpWithDisk(&text, &days));
    EXPECT_EQ(store.OneDaySchedule(d2), TLineList{"two, unreported"});
    EXPECT_EQ(days.Dates, std::vector<TDateTime>{d2}); // d1 read again, the same
    EXPECT_FALSE(days.All);
    WriteBytes(YearFile("4_1.txt"), "every other year\r\n");
    const std::set<std::string> yearly{store.YearlyTextPath(4, 1), Data + "/Schedule/notes.txt"};
    EXPECT_TRUE(store.CatchUpWithDisk(&yearly));
    EXPECT_EQ(store.FindYearlyEntry(4, 1)->SL, TLineList{"every other year"});
    EXPECT_FALSE(store.CatchUpWithDisk(nullptr)); // all read again: nothing new
    EXPECT_EQ(store, Loaded());

    // A save that finds another program's records first leaves them to be
    // taken in: the store's next catch-up reads "Config.ini".
    TScheduleStore(Loaded()).SaveDayEntry(d3 + 1, "theirs", 0, -1);
    store.SaveDayEntry(d3 + 2, "mine", 0, -1);
    const std::set<std::string> none;
    days = {};
    EXPECT_TRUE(store.CatchUpWithDisk(&none, &days));
    EXPECT_EQ(store.OneDaySchedule(d3 + 1), TLineList{"theirs"});
    EXPECT_TRUE(days.All);
}

// A loaded store looks up through its index; one whose arrays were filled
// by hand scans them. Both answer alike, also for a hand-edited file with
// two records of one month or of one yearly day, where the first one wins.
TEST_F(ScheduleStoreTest, IndexedAndScannedLookUpsAgree)
{
    WriteBytes(ConfigIniPath(Data),
               "[Schedule]\r\nCount=3\r\n"
               "[Schedule0]\r\nMonth=2019/03/01\r\nDateCount=2\r\nDate0=2019/03/05\r\nMarkNo0=1\r\n"
               "Date1=2019/03/05\r\nMarkNo1=2\r\n"
               "[Schedule1]\r\nMonth=2019/03/01\r\nDateCount=1\r\nDate0=2019/03/06\r\n"
               "[Schedule2]\r\nMonth=2019/04/01\r\nDateCount=1\r\nDate0=2019/04/01\r\nMarkNo0=3\r\n"
               "[AllwaysSchedule]\r\nCount=2\r\n"
               "[AllwaysSchedule0]\r\nMonth=3\r\nDay=5\r\nMarkNo=4\r\n"
               "[AllwaysSchedule1]\r\nMonth=3\r\nDay=5\r\nMarkNo=5\r\n"
               "[PersonalHolidayValue]\r\nCount=2\r\n"
               "[PersonalHolidayValue0]\r\nMonth=2019/03/01\r\nDateCount=1\r\nDate0=2019/03/05\r\nValue0=1\r\n"
               "[PersonalHolidayValue1]\r\nMonth=2019/03/01\r\nDateCount=1\r\nDate0=2019/03/06\r\nValue0=0\r\n");
    const TScheduleStore indexed = Loaded();
    TScheduleStore scanned(Data);
    scanned.Schedule = indexed.Schedule;
    scanned.AllwaysSchedule = indexed.AllwaysSchedule;
    scanned.PersonalHoliday = indexed.PersonalHoliday;
    const auto mark = [](const TScheduleStore &s, TDateTime d) {
        const auto ref = s.FindDayEntry(d);
        return ref ? ref->Record->MarkNo[ref->K] : -1;
    };
    for (TDateTime d = EncodeDate(2019, 3, 4); d <= EncodeDate(2019, 4, 2); d += 1) {
        EXPECT_EQ(mark(indexed, d), mark(scanned, d));
        EXPECT_EQ(indexed.FindPersonalHoliday(d), scanned.FindPersonalHoliday(d));
        EXPECT_EQ(indexed.FindYearlyEntry(d) ? indexed.FindYearlyEntry(d)->MarkNo : -1,
                  scanned.FindYearlyEntry(d) ? scanned.FindYearlyEntry(d)->MarkNo : -1);
    }
    EXPECT_EQ(mark(indexed, EncodeDate(2019, 3, 5)), 1);
    EXPECT_EQ(mark(indexed, EncodeDate(2019, 3, 6)), -1);
    EXPECT_EQ(mark(indexed, EncodeDate(2019, 4, 1)), 3);
    EXPECT_EQ(indexed.FindYearlyEntry(3, 5)->MarkNo, 4);
    EXPECT_EQ(indexed.FindPersonalHoliday(EncodeDate(2019, 3, 6)), std::nullopt);
}

} // namespace
} // namespace veltra
