/*
 * Checks how typed words become hits in saved schedules and in calendar events. A query is split
 * by SearchWords, and its words go to SearchSchedules, which looks through a store for one year,
 * or to SearchEvents, which looks through a list of occurrences. FoldCase, SortSearchHits and
 * SearchSortKey are also checked directly. The store tests share a fixture that fills a fresh
 * temporary folder before each test.
 */
#include "schedules/schedule_search.h"

#include "schedules/schedule_store.h"
#include "settings/data_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(ScheduleSearch, WordsAreSplitAtAsciiAndIdeographicSpaces)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(SearchWords("会議　東京"), (V{"会議", "東京"}));
    // Runs of mixed spaces, and spaces at either end, yield no empty words.
    EXPECT_EQ(SearchWords("  a  b　　c "), (V{"a", "b", "c"}));
    EXPECT_EQ(SearchWords("　 "), V{});
}

TEST(ScheduleSearch, CaseFoldingCoversFullWidthLatin)
{
    // Full-width letters fold to full-width lower case, not to ASCII, so the two widths stay
    // different words.
    EXPECT_EQ(FoldCase("ABC Ａｂｃ ÄΩЖ 会議"), "abc ａｂｃ äωж 会議");
    // Bytes that are not valid UTF-8 pass through unchanged while the A between them still folds.
    // The literal is split because a hex escape would otherwise take the A as another digit.
    EXPECT_EQ(FoldCase(std::string("\xFF"
                                   "A\xE3",
                                   3)),
              std::string("\xFF"
                          "a\xE3",
                          3));
}

class ScheduleSearchStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateDataFolder(Data));
        // Two lines of one day share a word but only the first also holds 東京, which shows that
        // words must meet within a line, not within a day.
        Store.SaveDayEntry(EncodeDate(2019, 3, 5), "会議 東京\r\n会議 大阪\r\nABC review", 0, -1);
        Store.SaveDayEntry(EncodeDate(2019, 12, 31), "東京で会議", 0, -1);
        Store.SaveYearlyEntry(3, 5, "誕生日の会議 東京", 0, -1);
    }
    std::vector<std::string> Lines(const std::vector<TSearchHit> &hits)
    {
        std::vector<std::string> out;
        for (const auto &h : hits)
            out.push_back(h.DateText + " " + h.Line);
        return out;
    }
    // The order of these members matters: Data is built from Dir, and Store from Data.
    test::TTempFolder Dir;
    std::string Data = DataFolderOf(Dir.Path());
    TScheduleStore Store{Data};
};

TEST_F(ScheduleSearchStoreTest, HitsAreLinesHoldingEveryWord)
{
    using V = std::vector<std::string>;
    // The yearly entry comes after both dated ones, and its date text has no zero padding.
    EXPECT_EQ(Lines(SearchSchedules(Store, SearchWords("会議　東京"), 2019)),
              (V{"2019/03/05 会議 東京", "2019/12/31 東京で会議", "2019/3/5 誕生日の会議 東京"}));
    EXPECT_EQ(Lines(SearchSchedules(Store, SearchWords("abc"), 2019)), (V{"2019/03/05 ABC review"}));
    EXPECT_EQ(Lines(SearchSchedules(Store, SearchWords("ａｂｃ"), 2019)), V{});
    EXPECT_EQ(Lines(SearchSchedules(Store, SearchWords("名古屋"), 2019)), V{});
}

TEST_F(ScheduleSearchStoreTest, AYearlyLeapDayOpensOnItsOwnMonthAndDay)
{
    Store.SaveYearlyEntry(2, 29, "閏日", 0, -1);
    const auto hits = SearchSchedules(Store, SearchWords("閏日"), 2026);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].DateText, "2026/2/29");
    // 2026 has no 29 February, so the hit's date falls in the leap year 2024 while its text keeps
    // the year searched.
    EXPECT_EQ(hits[0].Date, EncodeDate(2024, 2, 29));
}

TEST_F(ScheduleSearchStoreTest, SortByTextKeysOldestOrNewestFirst)
{
    auto hits = SearchSchedules(Store, SearchWords("会議"), 2019);
    SortSearchHits(hits, false);
    // The yearly 2019/3/5 sorts after 2019/12/31 because "3" follows "1".
    EXPECT_EQ(Lines(hits), (std::vector<std::string>{"2019/03/05 会議 大阪", "2019/03/05 会議 東京",
                                                     "2019/12/31 東京で会議", "2019/3/5 誕生日の会議 東京"}));
    SortSearchHits(hits, true);
    EXPECT_EQ(Lines(hits).front(), "2019/3/5 誕生日の会議 東京");
    // Newest first reverses the lines within a day too, so 大阪, first before, is now last.
    EXPECT_EQ(Lines(hits).back(), "2019/03/05 会議 大阪");
}

TEST(ScheduleSearchSort, KeysQuoteCellsAndLinesSurviveWhole)
{
    // The date appears twice, then the line, quoted for its comma and quotes, with each inner
    // quote doubled.
    EXPECT_EQ(SearchSortKey({"2019/03/05", "a,b \"c\"", 0, false}), "2019/03/05,2019/03/05,\"a,b \"\"c\"\"\"");
    const std::string longLine(300, 'x');
    std::vector<TSearchHit> hits{{"2019/03/06", "say \"hi\", then go", 0, false},
                                 {"2019/03/05", longLine + ",\"", 0, false}};
    SortSearchHits(hits, false);
    EXPECT_EQ(hits[0].Line, longLine + ",\"");
    EXPECT_EQ(hits[1].Line, "say \"hi\", then go");
}

// One hit an event, found by its title, place or description, on the
// occurrence nearest ahead of today.
TEST(ScheduleSearchEvents, FindsEachEventOnceOnItsNextOccurrence)
{
    const TDateTime d = EncodeDate(2027, 1, 11);
    auto occurrence = [](const char *key, TDateTime start, bool allDay, const char *summary, const char *location = "",
                         const char *description = "") {
        return TEventOccurrence{key,  "",      start,    start + 1.0 / 24, allDay,
                                true, summary, location, description,      std::nullopt};
    };
    TExpansion x;
    // Dinner on d + 1 is listed after the Standup on d + 7, so the occurrences are not in date
    // order.
    x.Occurrences = {
        occurrence("ics:w", d - 7 + 10.0 / 24, false, "Standup"),
        occurrence("ics:b", d - 3, true, "Birthday"),
        occurrence("ics:w", d + 10.0 / 24, false, "Standup"),
        occurrence("ics:w", d + 7 + 10.0 / 24, false, "Standup"),
        occurrence("ics:r", d + 1 + 0.75, false, "Dinner", "Ginza", "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xA7 TABLE 4"),
    };
    const auto lines = [&](const char *words) {
        std::vector<std::string> out;
        for (const TSearchHit &h : SearchEvents(x, SearchWords(words), d)) {
            out.push_back(h.DateText + " " + h.Line);
            EXPECT_FALSE(h.EventKey.empty());
        }
        return out;
    };
    using V = std::vector<std::string>;
    // Today is passed as midnight, so the 10:00 occurrence of that same day is still ahead and
    // wins over d - 7 and d + 7.
    EXPECT_EQ(lines("standup"), V{"2027/01/11 [10:00] Standup"});
    EXPECT_EQ(lines("birthday"), V{"2027/01/08 Birthday"}); // only past ones: the last of them
    // One word is in the place and the other in the description, yet the hit's line shows only
    // time and title; 0.75 of a day is 18:00.
    EXPECT_EQ(lines("ginza table"), V{"2027/01/12 [18:00] Dinner"});
    EXPECT_EQ(lines("\xE6\x9D\xB1\xE4\xBA\xAC"), V{"2027/01/12 [18:00] Dinner"});
    // Each word is in some event, but no single event holds both.
    EXPECT_EQ(lines("standup dinner"), V{});
    EXPECT_EQ(lines(""), V{});
}

} // namespace
} // namespace veltra
