/*
 * Checks what the schedule editor shows for a day and what it stores afterwards.
 * ScheduleEditorContent joins a day's yearly and dated entries from the store into one text, mark,
 * colour and holiday box; DatedTextToSave goes the other way and takes the yearly part out of the
 * edited text. The two must agree on how the parts are divided, or yearly lines would end up in
 * the dated entry.
 */
#include "schedules/schedule_editor_content.h"

#include "schedules/schedule_store.h"
#include "settings/data_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

constexpr TDateTime kMar5 = 43529; // 2019-03-05, a Tuesday

class ScheduleEditorContentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CreateDataFolder(Data)); }
    test::TTempFolder Dir;
    std::string Data = DataFolderOf(Dir.Path());
    // Built from Data, so it is declared after it; the folder itself is created later, in SetUp.
    TScheduleStore Store{Data};
    TWeeklyHolidays Week; // no weekly holidays unless a test sets them
};

TEST_F(ScheduleEditorContentTest, YearlyAndDatedTextsMergeAndTheYearlyPartIsNotStoredTwice)
{
    Store.SaveYearlyEntry(3, 5, "誕生日", 2, -1);
    Store.SaveDayEntry(kMar5, "会議", 4, 0x00FF00);
    const TEditorContent c = ScheduleEditorContent(Store, kMar5, false, Week, false);
    EXPECT_EQ(c.Caption, "2019/03/05の予定");
    // The lone CR after the yearly lines divides the two parts. The editor hands it back as an
    // empty line, as the texts below show.
    EXPECT_EQ(c.Text, "誕生日\r\n\r会議\r\n");
    EXPECT_EQ(c.Mark, 2);          // the yearly mark wins
    EXPECT_EQ(c.Colour, 0x00FF00); // no yearly colour: the dated one stays

    // The editor gives its text back with CR LF after every line.
    struct Case {
        // The yearly lines and the empty lines after them are cut off, and so is the line end
        // after the last line. A text with nothing else gives an empty dated text.
        const char *what, *editorText, *stored;
    } cases[] = {
        {"saved unchanged", "誕生日\r\n\r\n会議\r\n", "会議"},
        {"typed below the yearly text", "誕生日\r\n\r\n会議\r\n出張\r\n", "会議\r\n出張"},
        {"new text only below", "誕生日\r\n\r\n\r\n新しい予定", "新しい予定"},
        {"yearly text alone", "誕生日\r\n", ""},
    };
    for (const auto &k : cases)
        EXPECT_EQ(DatedTextToSave(Store, kMar5, k.editorText), k.stored) << k.what;
}

TEST_F(ScheduleEditorContentTest, MarksAndColoursOfYearlyAndDatedEntries)
{
    Store.SaveYearlyEntry(3, 5, "", 0, 0x0000FF);
    Store.SaveDayEntry(kMar5, "会議", 4, -1);
    TEditorContent c = ScheduleEditorContent(Store, kMar5, false, Week, false);
    EXPECT_EQ(c.Mark, 4); // a yearly mark 0 leaves the dated mark
    EXPECT_EQ(c.Colour, 0x0000FF);
    EXPECT_EQ(c.Text, "会議\r\n"); // an empty yearly text adds nothing

    // The yearly view takes nothing from the dated entry: its text and its mark 4 do not appear.
    c = ScheduleEditorContent(Store, kMar5, true, Week, false);
    EXPECT_EQ(c.Caption, "毎年3/5の予定");
    EXPECT_EQ(c.Text, "");
    EXPECT_EQ(c.Mark, 0);
    EXPECT_EQ(c.Colour, 0x0000FF);
}

TEST_F(ScheduleEditorContentTest, HolidayBoxFromWeekRulesNationalHolidaysAndOverrides)
{
    // 2019-03-05 is the first Tuesday (weekday 2) of its month.
    struct Case {
        const char *what;
        bool allTuesday, partTuesday, firstWeek, national;
        // Empty means that the user has set nothing; false is a real choice and beats the national
        // holiday.
        std::optional<bool> personal;
        bool checked;
    } cases[] = {
        {"plain weekday", false, false, false, false, std::nullopt, false},
        {"every Tuesday", true, false, false, false, std::nullopt, true},
        {"first Tuesday", false, true, true, false, std::nullopt, true},
        {"some Tuesdays, not the first", false, true, false, false, std::nullopt, false},
        {"national holiday", false, false, false, true, std::nullopt, true},
        {"national holiday overridden", false, false, false, true, false, false},
        {"weekday marked a holiday", false, false, false, false, true, true},
    };
    for (const auto &c : cases) {
        // A new folder for each case, so that a holiday saved by one does not reach the next.
        test::TTempFolder dir;
        const std::string data = DataFolderOf(dir.Path());
        ASSERT_TRUE(CreateDataFolder(data));
        TScheduleStore store(data);
        if (c.personal)
            store.SavePersonalHoliday(kMar5, *c.personal);
        TWeeklyHolidays week;
        week.All[2] = c.allTuesday;
        week.PartOf[2] = c.partTuesday;
        // Index 0 is the first week. PartOf counts just in the weeks chosen here, which is why the
        // case without it stays unchecked.
        week.NumberOf[0] = c.firstWeek;
        EXPECT_EQ(ScheduleEditorContent(store, kMar5, false, week, c.national).Holiday, c.checked) << c.what;
    }
}

} // namespace
} // namespace veltra
