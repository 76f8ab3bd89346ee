#include "tools/ics_commands.h"

#include "platform/atomic_file.h"
#include "schedules/schedule_store.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"
#include "tests/support/loaded_store.h"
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
    int Run(const std::vector<std::string> &args, const std::string &data)
    {
        Out.str("");
        Err.str("");
        return RunIcsCommand(args, data, EncodeDate(2024, 6, 1), 0, Out, Err);
    }
    static TScheduleStore Loaded(const std::string &data) { return test::LoadedStore(data); }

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
        a.SaveDayEntry(EncodeDate(2024, 7, 5), "july\r\n", 0, -1);
    }
    const std::string file = Dir / "june.ics";
    ASSERT_EQ(Run({"--export-ics", file, "2024-06"}, DataA), 0) << Err.str();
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
    EXPECT_EQ(b.FindDayEntry(EncodeDate(2024, 6, 5))->Record->MarkNo[0], 1);
}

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
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Args.front() + " " + (c.Args.size() > 1 ? c.Args[1] : ""));
        EXPECT_EQ(Run(c.Args, DataA), c.Status);
        EXPECT_NE(Err.str().find(c.Says), std::string::npos) << Err.str();
    }
    EXPECT_FALSE(DirectoryExists(DataA)); // nothing made for a failed import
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
    const std::string env = "HOME='" + home.Path() + "' XDG_CONFIG_HOME= ";
    const std::string program = std::string("'") + VELTRA_CAL_PATH + "'";
    ASSERT_EQ(std::system((env + program + " --import-ics '" + file + "' >/dev/null").c_str()), 0);
    EXPECT_TRUE(DirectoryExists(DataFolderOf(home.Path())));

    // Another program's yearly event stays an event, for every year.
    std::size_t entries = 0;
    for (const auto &entry : std::filesystem::directory_iterator(DataFolderOf(home.Path()) + "/Events"))
        entries += entry.path().extension() == ".event";
    EXPECT_EQ(entries, 1u);
    ASSERT_EQ(std::system((env + program + " --export-ics - >/dev/null").c_str()), 0);
}
#endif

} // namespace
} // namespace veltra
