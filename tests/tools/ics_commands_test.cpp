/*
 * Drives the .ics commands in-process against data folders below a temporary folder, and judges
 * them by exit status, printed text and what a newly loaded store finds afterwards. A test usually
 * writes a small calendar file, imports it through the fixture's Run, then lists the result or
 * loads the folder again. State passes between runs only through the files on disk. The last test,
 * compiled only when the program's path is defined, starts the real executable through the shell
 * instead.
 */
#include "tools/ics_commands.h"

#include "platform/atomic_file.h"
#include "schedules/schedule_store.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"
#include "tests/support/loaded_store.h"
#include "tests/support/local_zone.h"
#include "tests/support/temp_folder.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace veltra {
namespace {

class IcsCommandsTest : public ::testing::Test {
protected:
    // Returns the command's exit status. Both streams are emptied first, so Out and Err hold the
    // text of the latest run only; read them before calling Run again. The date passed in is
    // fixed, so results don't depend on the day the tests run.
    int Run(const std::vector<std::string> &args, const std::string &data)
    {
        Out.str("");
        Err.str("");
        return RunIcsCommand(args, data, EncodeDate(2024, 6, 1), 0, Out, Err);
    }
    static TScheduleStore Loaded(const std::string &data) { return test::LoadedStore(data); }

    // Must stay ahead of DataA and DataB: members are initialised in the order they are declared,
    // and both paths are built from Dir. Neither data folder is created here; a test that needs
    // one beforehand calls CreateDataFolder.
    test::TTempFolder Dir;
    std::string DataA = DataFolderOf(Dir.Path() + "/a");
    std::string DataB = DataFolderOf(Dir.Path() + "/b");
    std::ostringstream Out, Err;
};

// One month out of one data folder into another that does not exist yet.
TEST_F(IcsCommandsTest, ExportsAMonthAndImportsIt)
{
    ASSERT_TRUE(CreateDataFolder(DataA));
    {
        TScheduleStore a = Loaded(DataA);
        a.SaveDayEntry(EncodeDate(2024, 6, 5), "[10:00] dentist\r\n", 2, 255);
        // Lies outside the exported month, so it must be missing from the second folder at the
        // end.
        a.SaveDayEntry(EncodeDate(2024, 7, 5), "july\r\n", 0, -1);
    }
    const std::string file = Dir / "june.ics";
    ASSERT_EQ(Run({"--export-ics", file, "2024-06"}, DataA), 0) << Err.str();
    // No --into-days here: an entry exported by this program comes back as a line of its day,
    // while the events of other programs in the tests below stay events unless that option is
    // given.
    ASSERT_EQ(Run({"--import-ics", file}, DataB), 0) << Err.str();
    EXPECT_NE(Out.str().find("1 日分の予定に 1 行を加えました"), std::string::npos) << Out.str();
    const TScheduleStore b = Loaded(DataB);
    EXPECT_EQ(b.OneDaySchedule(EncodeDate(2024, 6, 5)), TLineList{"[10:00] dentist"});
    EXPECT_TRUE(b.OneDaySchedule(EncodeDate(2024, 7, 5)).empty());
}

// The calendar keeps its store in memory and writes each save through; the
// tool reads the files just before merging, so the calendar's last save and
// the import both stay.
TEST_F(IcsCommandsTest, ImportKeepsWhatTheRunningCalendarSaved)
{
    ASSERT_TRUE(CreateDataFolder(DataB));
    // Stays alive across the import without being told of it; the check below therefore loads a
    // second store from the files.
    TScheduleStore calendar = Loaded(DataB);
    calendar.SaveDayEntry(EncodeDate(2024, 6, 5), "from the calendar\r\n", 1, -1);

    const std::string file = Dir / "in.ics";
    test::WriteBytes(file, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
                           "BEGIN:VEVENT\r\nUID:1@t\r\nDTSTAMP:20240101T000000Z\r\n"
                           "DTSTART;VALUE=DATE:20240605\r\nSUMMARY:from the file\r\nEND:VEVENT\r\n"
                           "END:VCALENDAR\r\n");
    ASSERT_EQ(Run({"--import-ics", file, "--into-days"}, DataB), 0) << Err.str();
    const TScheduleStore b = Loaded(DataB);
    EXPECT_EQ(b.OneDaySchedule(EncodeDate(2024, 6, 5)), (TLineList{"from the calendar", "from the file"}));
    // The mark saved with the day, 1, has to survive the merge as well as the text.
    EXPECT_EQ(b.FindDayEntry(EncodeDate(2024, 6, 5))->Record->MarkNo[0], 1);
}

// A month's days as the terminal shows them: the day's own lines, then the
// events of other programs on every day they touch.
TEST_F(IcsCommandsTest, ListsTheDayTextsAndTheEventsOfAMonthOrADay)
{
    // JST-9 is POSIX notation for nine hours ahead of UTC, so the 01:00Z start below is listed as
    // 10:00. The weekly series of three falls on 28 December, 4 January and 11 January, and the
    // January listing shows the last two. DTEND is exclusive for all-day events: 10 to 12 January
    // covers the 10th and the 11th.
    const test::LocalZone japan("JST-9");
    ASSERT_TRUE(CreateDataFolder(DataA));
    Loaded(DataA).SaveDayEntry(EncodeDate(2027, 1, 4), "mine\r\n", 0, -1);
    const std::string file = Dir / "theirs.ics";
    test::WriteBytes(file, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
                           "BEGIN:VEVENT\r\nUID:w@t\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20261228T010000Z\r\n"
                           "DTEND:20261228T020000Z\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:Standup\r\n"
                           "LOCATION:Room 4\r\nEND:VEVENT\r\n"
                           "BEGIN:VEVENT\r\nUID:t@t\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20270110\r\n"
                           "DTEND;VALUE=DATE:20270112\r\nSUMMARY:Trip\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    ASSERT_EQ(Run({"--import-ics", file}, DataA), 0) << Err.str();
    ASSERT_EQ(Run({"--schedules", "2027-01"}, DataA), 0) << Err.str();
    EXPECT_EQ(Out.str(), "2027-01-04\n"
                         "  mine\n"
                         "  * 10:00-11:00 Standup (Room 4)\n"
                         "2027-01-10\n"
                         "  * 終日 Trip\n"
                         "2027-01-11\n"
                         "  * 終日 Trip\n"
                         "  * 10:00-11:00 Standup (Room 4)\n"); // the third and last
    // A full date narrows the listing to one day; this one holds the first occurrence, which the
    // January listing left out.
    ASSERT_EQ(Run({"--schedules", "2026-12-28"}, DataA), 0) << Err.str();
    EXPECT_EQ(Out.str(), "2026-12-28\n  * 10:00-11:00 Standup (Room 4)\n");
    // Well formed but not in the calendar: it must be refused, not rolled over into March.
    EXPECT_EQ(Run({"--schedules", "2027-02-30"}, DataA), 2);
    EXPECT_NE(Err.str().find("not a month or a day"), std::string::npos);
}

// Status 2 stands for arguments the command can't accept, status 1 for a file it can't read,
// understand or write. Says is a fragment the error text must contain, for status 1 the name of
// the file concerned.
TEST_F(IcsCommandsTest, ReportsBadArgumentsAndFiles)
{
    const std::string notIcs = Dir / "note.txt";
    test::WriteBytes(notIcs, "just a note\n");
    const struct {
        std::vector<std::string> Args;
        int Status;
        const char *Says;
    } cases[] = {
        {{"--export-ics"}, 2, "needs FILE"},
        {{"--export-ics", Dir / "x.ics", "2024-13"}, 2, "not a month"},
        {{"--import-ics"}, 2, "needs one FILE"},
        {{"--import-ics", Dir / "missing.ics"}, 1, "missing.ics"},
        {{"--import-ics", notIcs, "--into-weeks"}, 2, "--into-days"},
        {{"--import-ics", notIcs}, 1, "note.txt"},
        {{"--export-ics", Dir / "no/such/folder/x.ics"}, 1, "x.ics"},
        {{"--events", "2024-06-01"}, 2, "FIRST and LAST"},
        {{"--events", "2024-06-30", "2024-06-01"}, 2, "FIRST and LAST"},
        {{"--events", "2024-02-30", "2024-03-01"}, 2, "FIRST and LAST"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Args.front() + " " + (c.Args.size() > 1 ? c.Args[1] : ""));
        EXPECT_EQ(Run(c.Args, DataA), c.Status);
        EXPECT_NE(Err.str().find(c.Says), std::string::npos) << Err.str();
    }
    EXPECT_FALSE(DirectoryExists(DataA)); // nothing made for a failed import
}

// Another program's events listed a line a day they touch: a weekly series
// with its moved occurrence, two all-day days, an evening running past
// midnight (its time on the first day only).
TEST_F(IcsCommandsTest, ListsImportedEventsOnTheirDays)
{
    const std::string ics = Dir / "phone.ics";
    test::WriteBytes(ics, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\n"
                          "BEGIN:VEVENT\r\nUID:swim\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240603T223000Z\r\n"
                          "DTEND:20240603T233000Z\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nSUMMARY:水泳\r\nEND:VEVENT\r\n"
                          "BEGIN:VEVENT\r\nUID:swim\r\nDTSTAMP:20240101T000000Z\r\n"
                          "RECURRENCE-ID:20240610T223000Z\r\nDTSTART:20240612T030000Z\r\nDTEND:20240612T040000Z\r\n"
                          "SUMMARY:水泳\r\nEND:VEVENT\r\n"
                          "BEGIN:VEVENT\r\nUID:trip\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:20240608\r\n"
                          "DTEND;VALUE=DATE:20240610\r\nSUMMARY:旅行\tに\r\nEND:VEVENT\r\n"
                          "BEGIN:VEVENT\r\nUID:late\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240614T130000Z\r\n"
                          "DTEND:20240614T160000Z\r\nSUMMARY:夜勤\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    ASSERT_EQ(Run({"--import-ics", ics}, DataA), 0) << Err.str();
    ASSERT_EQ(Run({"--events", "2024-06-01", "2024-06-30"}, DataA), 0) << Err.str();
    // Times are UTC plus nine hours. The swim of 3 June 22:30Z becomes 4 June 07:30; the second,
    // due on 11 June, appears only at its moved time, 12 June 12:00; the third is 18 June. The
    // night shift runs from 22:00 to 01:00, so the 15th gets a line with an empty time. The tab
    // inside the trip's summary is printed as a space, which keeps tabs as column separators.
    EXPECT_EQ(Out.str(), "2024-06-04\t07:30\t水泳\n"
                         "2024-06-08\t\t旅行 に\n"
                         "2024-06-09\t\t旅行 に\n"
                         "2024-06-12\t12:00\t水泳\n"
                         "2024-06-14\t22:00\t夜勤\n"
                         "2024-06-15\t\t夜勤\n"
                         "2024-06-18\t07:30\t水泳\n");
    // Both ends of the range count, and an event that began before FIRST is still listed on the
    // days it reaches.
    ASSERT_EQ(Run({"--events", "2024-06-09", "2024-06-09"}, DataA), 0);
    EXPECT_EQ(Out.str(), "2024-06-09\t\t旅行 に\n");
}

#ifdef VELTRA_CAL_PATH
// The installed program finds the data folder below the user's home.
TEST(VeltraCalIcs, ProgramImportsAndExportsInTheUsersDataFolder)
{
    test::TTempFolder home;
    const std::string file = home / "in.ics";
    test::WriteBytes(file, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
                           "BEGIN:VEVENT\r\nUID:1@t\r\nDTSTAMP:20240101T000000Z\r\n"
                           "DTSTART;VALUE=DATE:20000101\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:new year\r\nEND:VEVENT\r\n"
                           "END:VCALENDAR\r\n");
    // XDG_CONFIG_HOME is emptied for the child, so a value from the tester's own environment can't
    // lead the program away from the temporary home. The single quotes let the paths contain
    // spaces.
    const std::string env = "HOME='" + home.Path() + "' XDG_CONFIG_HOME= ";
    const std::string program = std::string("'") + VELTRA_CAL_PATH + "'";
    ASSERT_EQ(std::system((env + program + " --import-ics '" + file + "' >/dev/null").c_str()), 0);
    EXPECT_TRUE(DirectoryExists(DataFolderOf(home.Path())));

    // Another program's yearly event stays an event, for every year.
    std::size_t entries = 0;
    // Adds 0 or 1 per file, so anything in the folder without the .event extension isn't counted.
    for (const auto &entry : std::filesystem::directory_iterator(DataFolderOf(home.Path()) + "/Events"))
        entries += entry.path().extension() == ".event";
    EXPECT_EQ(entries, 1u);
    ASSERT_EQ(std::system((env + program + " --export-ics - >/dev/null").c_str()), 0);
}
#endif

} // namespace
} // namespace veltra
