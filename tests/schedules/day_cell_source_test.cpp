#include "schedules/day_cell_source.h"

#include "schedules/schedule_store.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TSchedule Record(TDateTime month, std::vector<TDateTime> dates, std::vector<TLineList> lines,
                 std::vector<std::int32_t> marks, std::vector<std::int32_t> colours)
{
    TSchedule r;
    r.Month = month;
    r.Date = std::move(dates);
    r.SL = std::move(lines);
    r.MarkNo = std::move(marks);
    r.DayBackColor = std::move(colours);
    r.EntryNo.resize(r.Date.size());
    r.Encoding.resize(r.Date.size());
    return r;
}

TEST(DayCellSource, DatedYearlyAndPersonalEntries)
{
    const TDateTime may = EncodeDate(2024, 5, 1);
    const TDateTime d3 = EncodeDate(2024, 5, 3), d4 = EncodeDate(2024, 5, 4), d5 = EncodeDate(2024, 5, 5);
    TScheduleStore store("/nonexistent");
    // Two records for May, as a hand-edited file may have: the day colour is
    // read from the first one only, the line from the first that holds the day.
    store.Schedule.push_back(Record(may, {d3}, {{"one", "two", "three"}}, {1}, {0x0000FF}));
    store.Schedule.push_back(Record(may, {d4, d3}, {{"four"}, {"late"}}, {2, 3}, {0x00FF00, 0xFF0000}));

    TDayCellData c = DayCellFromStore(store, d3);
    EXPECT_EQ(c.DatedBack, 0x0000FF);
    EXPECT_EQ(c.Mark, 1);
    EXPECT_EQ(c.Text, "one 他");

    c = DayCellFromStore(store, d4);
    EXPECT_EQ(c.DatedBack, -1);
    EXPECT_EQ(c.Mark, 2);
    EXPECT_EQ(c.Text, "four");

    // A yearly entry with lines and a mark wins; one without keeps the dated ones.
    TAllwaysSchedule yearly;
    yearly.Month = 5;
    yearly.Day = 3;
    yearly.SL = {"birthday"};
    yearly.MarkNo = 5;
    yearly.DayBackColor = 0x123456;
    store.AllwaysSchedule.push_back(yearly);
    TAllwaysSchedule bare;
    bare.Month = 5;
    bare.Day = 4;
    store.AllwaysSchedule.push_back(bare);
    c = DayCellFromStore(store, d3);
    EXPECT_EQ(c.YearlyBack, 0x123456);
    EXPECT_EQ(c.Mark, 5);
    EXPECT_EQ(c.Text, "birthday");
    c = DayCellFromStore(store, d4);
    EXPECT_EQ(c.YearlyBack, -1);
    EXPECT_EQ(c.Mark, 2);
    EXPECT_EQ(c.Text, "four");

    // Personal overrides: a record holding the day decides, true or false.
    TPersonalHoliday skip;
    skip.Month = may;
    skip.Date = {d4};
    skip.Value = {true};
    TPersonalHoliday no;
    no.Month = may;
    no.Date = {d5};
    no.Value = {false};
    TPersonalHoliday yes;
    yes.Month = may;
    yes.Date = {d5};
    yes.Value = {true};
    store.PersonalHoliday = {skip, no, yes};
    EXPECT_TRUE(DayCellFromStore(store, d4).PersonalHoliday);
    EXPECT_FALSE(DayCellFromStore(store, d5).PersonalHoliday);
    EXPECT_FALSE(DayCellFromStore(store, d3).PersonalHoliday);
    EXPECT_EQ(DayCellFromStore(store, EncodeDate(2024, 6, 3)).Text, "");
}

TEST(DayCellSource, FirstLineTellsOfMore)
{
    EXPECT_EQ(FirstLineText({"a", "b", "c"}), "a 他");
    EXPECT_EQ(FirstLineText({"a"}), "a");
    EXPECT_EQ(FirstLineText({}), "");
}

} // namespace
} // namespace veltra
