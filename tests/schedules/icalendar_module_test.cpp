// The program reaches the iCalendar code through its module, loaded from
// beside it: this binary lies beside the module and does not link its code.
// What the module gives back, and the TIcsError it throws, must reach the
// program's side as they would within one binary.
#include "schedules/icalendar.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(IcalendarThroughModule, EntriesRoundTripAndErrorsCrossTheModule)
{
    ASSERT_TRUE(IcalendarAvailable());
    EXPECT_THROW(ReadIcs("hello\r\n", 0, 1), TIcsError);
    try {
        ReadIcs("", 0, 1);
        ADD_FAILURE() << "no error for an empty text";
    } catch (const TIcsError &e) {
        EXPECT_STRNE(e.what(), "");
    }

    const TLineList lines{"会議 [10:00]", "  indented"};
    const std::string ics = EntryIcs(false, EncodeDate(2027, 1, 3), lines, 2, 255, 0);
    const TIcsContents contents = ReadIcs(ics, EncodeDate(2026, 1, 1), EncodeDate(2028, 1, 1));
    ASSERT_EQ(contents.Days.size(), 1u);
    const auto &[day, imported] = *contents.Days.begin();
    EXPECT_EQ(day, EncodeDate(2027, 1, 3));
    EXPECT_EQ(imported.Lines, lines);
    EXPECT_EQ(imported.MarkNo, 2);
    EXPECT_EQ(imported.DayBackColor, 255);
}

} // namespace
} // namespace veltra
