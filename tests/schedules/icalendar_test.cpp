#include "schedules/icalendar.h"

#include "platform/atomic_file.h"
#include "schedules/schedule_store.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"
#include "tests/support/loaded_store.h"
#include "tests/support/local_zone.h"
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace veltra {
namespace {

using test::ReadBytes;

class ICalendarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateDataFolder(DataA));
        ASSERT_TRUE(CreateDataFolder(DataB));
    }

    static TScheduleStore Loaded(const std::string &data) { return test::LoadedStore(data); }

    test::TTempFolder Dir;
    std::string DataA = DataFolderOf(Dir.Path() + "/a");
    std::string DataB = DataFolderOf(Dir.Path() + "/b");
    // Stands for Japan without needing the zone database.
    test::LocalZone Japan{"JST-9"};
};

std::string Repeat(std::string_view piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// A tab and the characters 0x20 to 0x7E, among them the backslash, comma and semicolon that
// iCalendar text has to escape.
std::string Printable()
{
    std::string s = "\t";
    for (char c = 0x20; c < 0x7F; ++c)
        s += c;
    return s;
}

// Leaves out CR and LF, which would split the text into several lines, and NUL. The x in front
// keeps the line from starting with a control character.
std::string Controls()
{
    std::string s = "x";
    for (char c = 0x01; c < 0x20; ++c)
        if (c != '\r' && c != '\n')
            s += c;
    return s + "\x7F";
}

// One entry to send through export and import. Year is unused when Yearly is set. Mark 0 and
// Colour -1 mean that the entry has none.
struct TRoundTrip {
    const char *Name;
    bool Yearly;
    int Year, Month, Day;
    TLineList Lines;
    std::int32_t Mark, Colour;
};

// Exported from one data folder and imported into an empty one, every entry
// comes back byte for byte, with its mark and colour.
TEST_F(ICalendarTest, RoundTripIsExact)
{
    // The long line takes 7,500 + 1,499 + 4 = 9,003 bytes, mostly three-byte characters, so a fold
    // counted in bytes can fall inside a character and must be joined again without loss. The
    // entries without lines check that a day survives on its mark and colour, or on nothing but
    // its presence.
    const std::vector<TRoundTrip> cases = {
        {"ascii and the characters iCalendar escapes", false, 2019, 3, 5, {Printable(), "a\\,b;c:d\\n\"e\""}, 1, -1},
        {"code page 932 edge text",
         false,
         2019,
         3,
         6,
         {"\xEF\xBD\x9E\xEF\xBC\x8D\xE2\x88\xA5\xEF\xBF\xA2\xE2\x91\xA0\xE9\xAB\x99\xEF\xBD\xB6\xEF\xBE"
          "\x80",                                                          // ～－∥￢①髙ｶﾀ
          "\xE3\x83\xBC\xE2\x80\x95\xE2\x80\x94\xE5\x99\x82\xE8\xA1\xA8"}, // ー―—噂表
         2,
         0x00FF00},
        {"outside the BMP", false, 2019, 3, 7, {"\xF0\x9F\x8E\x82 \xF0\xA0\xAE\xB7\xE9\x87\x8E\xE5\xAE\xB6"}, 0, 255},
        {"a 5,000-character line folded at any byte",
         false,
         2019,
         4,
         1,
         {Repeat("\xE3\x81\x82", 2500) + Repeat("a", 1499) + "\xF0\x9F\x8E\x82"},
         3,
         -1},
        {"empty lines, repeats and spaces kept", false, 2019, 4, 2, {"", "same", "same", "  edge  ", ""}, 0, -1},
        {"spaces around the whole text", false, 2019, 4, 5, {" lead", "trail\t "}, 0, -1},
        {"control characters", false, 2019, 4, 6, {Controls()}, 0, -1},
        {"the empty day with a mark and colour", false, 2019, 4, 3, {}, 4, 0x123456},
        {"the empty day with nothing", false, 2019, 4, 4, {}, 0, -1},
        {"yearly on 29 February", true, 0, 2, 29, {"\xE8\xAA\x95\xE7\x94\x9F\xE6\x97\xA5", "[07:00] wake"}, 5, 255},
        {"yearly without text", true, 0, 12, 31, {}, 1, -1},
    };
    {
        TScheduleStore a = Loaded(DataA);
        for (const auto &c : cases) {
            if (c.Yearly)
                a.SaveYearlyEntry(c.Month, c.Day, LinesToText(c.Lines), c.Mark, c.Colour);
            else
                a.SaveDayEntry(EncodeDate(c.Year, c.Month, c.Day), LinesToText(c.Lines), c.Mark, c.Colour);
        }
    }
    const std::string ics = ExportIcs(Loaded(DataA), 5, 0);
    TScheduleStore b = Loaded(DataB);
    // The window covers the dated cases, which are all in 2019. Yearly entries have no year and
    // come back as yearly entries.
    MergeIcs(b, ReadIcs(ics, EncodeDate(2019, 1, 1), EncodeDate(2019, 12, 31)));

    const TScheduleStore a = Loaded(DataA);
    b = Loaded(DataB);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Yearly) {
            const auto *entry = b.FindYearlyEntry(c.Month, c.Day);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->SL, c.Lines);
            EXPECT_EQ(entry->MarkNo, c.Mark);
            EXPECT_EQ(entry->DayBackColor, c.Colour);
            EXPECT_EQ(ReadBytes(b.YearlyTextPath(c.Month, c.Day)), ReadBytes(a.YearlyTextPath(c.Month, c.Day)));
        } else {
            const TDateTime d = EncodeDate(c.Year, c.Month, c.Day);
            const auto entry = b.FindDayEntry(d);
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->Record->SL[entry->K], c.Lines);
            EXPECT_EQ(entry->Record->MarkNo[entry->K], c.Mark);
            EXPECT_EQ(entry->Record->DayBackColor[entry->K], c.Colour);
            // A day without lines has no text file; its mark and colour are kept apart from the
            // text.
            EXPECT_EQ(FileExists(b.DayTextPath(d)), !c.Lines.empty());
            if (!c.Lines.empty()) {
                // Comparing the files and not just the lines also catches a change of encoding or
                // of line ends.
                EXPECT_EQ(ReadBytes(b.DayTextPath(d)), ReadBytes(a.DayTextPath(d)));
            }
        }
    }
    // A second import of the same file changes nothing.
    EXPECT_EQ(MergeIcs(b, ReadIcs(ics, EncodeDate(2019, 1, 1), EncodeDate(2019, 12, 31))).DaysChanged, 0);
}

// What other programs need to see: all-day entries, the yearly rule, and a
// timed event with an alarm at the lead time for each [HH:MM]; one month
// alone when asked.
TEST_F(ICalendarTest, ExportShapeAndMonth)
{
    {
        TScheduleStore a = Loaded(DataA);
        a.SaveDayEntry(EncodeDate(2019, 3, 5), "[10:00] dentist\r\nno time here\r\n", 0, -1);
        a.SaveDayEntry(EncodeDate(2019, 4, 1), "april\r\n", 0, -1);
        a.SaveYearlyEntry(3, 9, "march yearly\r\n", 0, -1);
        a.SaveYearlyEntry(5, 9, "may yearly\r\n", 0, -1);
        a.SaveDayEntry(EncodeDate(2019, 6, 1), "", 3, -1);
        a.SavePersonalHoliday(EncodeDate(2019, 6, 2), true);
        a.SavePersonalHoliday(EncodeDate(2019, 3, 5), false);
    }
    const std::string all = ExportIcs(Loaded(DataA), 10, 0);
    // A day without text is titled by what it carries; the personal holiday
    // travels with the day.
    for (const char *expected : {"SUMMARY:△", "SUMMARY:休日", "X-VELTRA-HOLIDAY:1", "X-VELTRA-HOLIDAY:0"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected;
    EXPECT_EQ(all.find("SUMMARY:\r\n"), std::string::npos);
    for (const char *expected :
         {"DTSTART;VALUE=DATE:20190305", "SUMMARY:[10:00] dentist", "DTSTART;TZID=Asia/Tokyo:20190305T100000",
          "BEGIN:VTIMEZONE", "TZID:Asia/Tokyo", "UID:day-20190305-at-0@veltra", "BEGIN:VALARM", "TRIGGER:-PT10M",
          "DTSTART;VALUE=DATE:20000309", "RRULE:FREQ=YEARLY", "april", "may yearly"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected;
    EXPECT_NE(all.find("DESCRIPTION:[10:00] dentist\\nno time here"), std::string::npos);

    const std::string march = ExportIcs(Loaded(DataA), 10, 0, TYearMonth{2019, 3});
    EXPECT_NE(march.find("dentist"), std::string::npos);
    EXPECT_NE(march.find("march yearly"), std::string::npos);
    EXPECT_EQ(march.find("april"), std::string::npos);
    EXPECT_EQ(march.find("may yearly"), std::string::npos);

    // The timed copy is not read back as another line.
    TScheduleStore b = Loaded(DataB);
    MergeIcs(b, ReadIcs(all, EncodeDate(2019, 1, 1), EncodeDate(2019, 12, 31)));
    EXPECT_EQ(Loaded(DataB).OneDaySchedule(EncodeDate(2019, 3, 5)), (TLineList{"[10:00] dentist", "no time here"}));
    EXPECT_EQ(Loaded(DataB).FindPersonalHoliday(EncodeDate(2019, 6, 2)), true);
    EXPECT_EQ(Loaded(DataB).FindPersonalHoliday(EncodeDate(2019, 3, 5)), false);
}

// Both sides stay: the day's own lines first, then what it lacked; a mark or
// colour only where the day had none; a repeat import adds nothing.
TEST_F(ICalendarTest, ImportMergesWithoutLosingEitherSide)
{
    const TDateTime day = EncodeDate(2019, 3, 5);
    {
        TScheduleStore a = Loaded(DataA);
        a.SaveDayEntry(day, "shared\r\nnew\r\nnew\r\n", 1, 255);
        a.SaveDayEntry(day + 1, "only there\r\n", 2, -1);
        a.SaveYearlyEntry(3, 5, "yearly here\r\nyearly there\r\n", 4, -1);
    }
    {
        TScheduleStore b = Loaded(DataB);
        b.SaveDayEntry(day, "keep\r\nshared\r\nyearly there\r\n", 3, -1);
        b.SaveYearlyEntry(3, 5, "yearly here\r\n", 0, 0x00FF00);
    }
    const std::string ics = ExportIcs(Loaded(DataA), 5, 0);
    TScheduleStore b = Loaded(DataB);
    const auto first = MergeIcs(b, ReadIcs(ics, EncodeDate(2019, 1, 1), EncodeDate(2019, 12, 31)));
    // The two dated days and the yearly entry of 5 March count one each.
    EXPECT_EQ(first.DaysChanged, 3);

    b = Loaded(DataB);
    const auto entry = b.FindDayEntry(day);
    ASSERT_TRUE(entry);
    // "shared" is there already and is not added again, while both copies of "new" are, since the
    // day had neither. "yearly there" stays as a dated line although the yearly entry gains the
    // same text: the two are merged separately.
    EXPECT_EQ(entry->Record->SL[entry->K], (TLineList{"keep", "shared", "yearly there", "new", "new"}));
    // Mark 3 holds against the imported 1, but the missing colour -1 gives way to 255. The yearly
    // entry below shows the reverse: mark 0 becomes 4 and its colour stays.
    EXPECT_EQ(entry->Record->MarkNo[entry->K], 3);
    EXPECT_EQ(entry->Record->DayBackColor[entry->K], 255);
    const auto *yearly = b.FindYearlyEntry(3, 5);
    ASSERT_NE(yearly, nullptr);
    EXPECT_EQ(yearly->SL, (TLineList{"yearly here", "yearly there"}));
    EXPECT_EQ(yearly->MarkNo, 4);
    EXPECT_EQ(yearly->DayBackColor, 0x00FF00);
    EXPECT_EQ(b.OneDaySchedule(day + 1), TLineList{"only there"});

    EXPECT_EQ(MergeIcs(b, ReadIcs(ics, EncodeDate(2019, 1, 1), EncodeDate(2019, 12, 31))).DaysChanged, 0);
}

// The import merges each day into what its files hold when it gets there,
// not into what the store held when it was loaded: a day another program
// saved in between keeps its lines, and a new month record of the other
// program keeps its number.
TEST_F(ICalendarTest, ImportMergesIntoWhatAnotherProgramSavedSinceTheLoad)
{
    const TDateTime day = EncodeDate(2019, 3, 5), later = EncodeDate(2019, 6, 1);
    {
        TScheduleStore a = Loaded(DataA);
        a.SaveDayEntry(day, "imported", 0, -1);
        a.SaveDayEntry(later, "imported later", 0, -1);
        a.SaveYearlyEntry(3, 5, "yearly imported", 0, -1);
    }
    const std::string ics = ExportIcs(Loaded(DataA), 5, 0);
    TScheduleStore b = Loaded(DataB);
    {
        TScheduleStore other = Loaded(DataB);
        other.SaveDayEntry(EncodeDate(2019, 4, 1), "other's month", 0, -1);
        other.SaveDayEntry(day, "other's line", 2, -1);
        other.SaveYearlyEntry(3, 5, "other's yearly", 0, -1);
    }
    MergeIcs(b, ReadIcs(ics, EncodeDate(2019, 1, 1), EncodeDate(2019, 12, 31)));
    const TScheduleStore after = Loaded(DataB);
    EXPECT_EQ(after.OneDaySchedule(day), (TLineList{"other's yearly", "yearly imported", "other's line", "imported"}));
    EXPECT_EQ(after.FindDayEntry(day)->Record->MarkNo[0], 2);
    EXPECT_EQ(after.OneDaySchedule(EncodeDate(2019, 4, 1)), TLineList{"other's month"});
    EXPECT_EQ(after.OneDaySchedule(later), TLineList{"imported later"});
    EXPECT_EQ(after.ScheduleCount, 3);
}

// A file as another calendar program writes it: a zone of its own, a timed
// event that lands on the next day here, several days, a weekly rule with an
// exception, an open-ended yearly rule, a folded summary; only the window's
// days are kept.
TEST_F(ICalendarTest, ReadsOtherProgramsEventsIntoDays)
{
    std::string ics;
    ASSERT_EQ(ReadFileBounded(std::string(SCHEDULES_TEST_DATA_DIR) + "/other_calendar.ics", ics), TReadStatus::Ok);
    const auto contents = ReadIcs(ics, EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31));
    const std::string holiday = "\xE5\xA4\x8F\xE4\xBC\x91\xE3\x81\xBF, \xE5\xAE\x9F\xE5\xAE\xB6\xE3\x81\xB8";
    // The time stands on an event's first day alone, so the night train has [22:00] on 1 March and
    // no time on 2 March. The weekly meeting lacks 9 September, the exception to its rule.
    const std::map<TDateTime, TLineList> expected = {
        {EncodeDate(2024, 3, 1),
         {"[22:00] Night train to the north with a summary long enough that the writer folded it"}},
        {EncodeDate(2024, 3, 2), {"Night train to the north with a summary long enough that the writer folded it"}},
        {EncodeDate(2024, 6, 6), {"[08:00] Call with New York"}},
        {EncodeDate(2024, 8, 12), {holiday}},
        {EncodeDate(2024, 8, 13), {holiday}},
        {EncodeDate(2024, 8, 14), {holiday}},
        {EncodeDate(2024, 9, 2), {"[09:30] Weekly meeting"}},
        {EncodeDate(2024, 9, 16), {"[09:30] Weekly meeting"}},
        {EncodeDate(2024, 9, 23), {"[09:30] Weekly meeting"}},
        {EncodeDate(2024, 12, 25), {"Christmas"}},
    };
    std::map<TDateTime, TLineList> got;
    for (const auto &[d, imported] : contents.Days) {
        EXPECT_FALSE(imported.Exact);
        got[d] = imported.Lines;
    }
    EXPECT_EQ(got, expected);
    // Another program's yearly rule becomes a dated line inside the window, as on 25 December, and
    // not a yearly entry.
    EXPECT_TRUE(contents.Yearly.empty());
    EXPECT_EQ(contents.EventsSkipped, 2); // the far one and the one without a title

    TScheduleStore b = Loaded(DataB);
    // The day already holds the imported line, so the merge must leave it with its two lines in
    // their order.
    b.SaveDayEntry(EncodeDate(2024, 9, 2), "[09:30] Weekly meeting\r\nmine\r\n", 2, -1);
    b = Loaded(DataB);
    MergeIcs(b, contents);
    b = Loaded(DataB);
    EXPECT_EQ(b.OneDaySchedule(EncodeDate(2024, 9, 2)), (TLineList{"[09:30] Weekly meeting", "mine"}));
    EXPECT_EQ(b.OneDaySchedule(EncodeDate(2024, 8, 13)), TLineList{holiday});
}

TEST_F(ICalendarTest, RejectsWhatIsNoCalendar)
{
    // The last text has a complete event but no calendar around it, and that is refused too. The
    // exception comes from reading, before there is anything to merge.
    for (const char *text : {"", "hello\r\n", "BEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VEVENT\r\n"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ReadIcs(text, 0, 1), TIcsError);
    }
}

} // namespace
} // namespace veltra
