/*
 * Checks the text and the place of a popup for one day. The text tests compare whole strings, so
 * separators, CRLF line ends and full-width brackets count as part of the result. The geometry
 * tests use plain integers and need no window. No test shares state with another, and the table
 * loops print the failing case and go on to the next.
 */
#include "schedules/day_popup_text.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(DayPopupText, Title)
{
    // An empty part takes its space with it, so no double or trailing blank is left.
    EXPECT_EQ(PopupTitle(3, 5, "", "友引", ""), "3/5 友引");
    EXPECT_EQ(PopupTitle(3, 21, "春分の日", "大安", "春分"), "3/21 春分の日 大安 春分");
    EXPECT_EQ(PopupTitle(12, 22, "", "先勝", "冬至"), "12/22 先勝 冬至");
}

TEST(DayPopupText, DescriptionTable)
{
    // The rule is drawn only between a filled w and something below it; y and s are joined by a
    // bare CRLF.
    const std::string sep = "\r\n-----------------\r\n";
    struct Case {
        const char *w, *y, *s;
        std::string expected;
    } cases[] = {
        {"晴れ", "誕生日", "会議", "晴れ" + sep + "誕生日\r\n会議"},
        {"晴れ", "誕生日", "", "晴れ" + sep + "誕生日"},
        {"晴れ", "", "会議", "晴れ" + sep + "会議"},
        {"晴れ", "", "", "晴れ"},
        {"", "誕生日", "会議", "誕生日\r\n会議"},
        {"", "誕生日", "", "誕生日"},
        {"", "", "会議", "会議"},
        {"", "", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PopupDescription(c.w, c.y, c.s), c.expected) << c.w << "|" << c.y << "|" << c.s;
}

// Other programs' events under the day's texts: time, title, place, the
// start of the description; a day a long event only passes has no time.
TEST(DayPopupText, EventsWithTimePlaceAndDescription)
{
    // Times are counted in days, so day + 10 * hour is 10:00 and day + 1 the next midnight.
    const TDateTime day = EncodeDate(2027, 1, 6), hour = 1.0 / 24;
    TEventOccurrence timed;
    timed.Start = day + 10 * hour;
    timed.End = day + 11.5 * hour;
    timed.Summary = "定例会";
    timed.Location = " 会議室 ";
    TEventOccurrence allDay;
    allDay.Start = day;
    allDay.End = day + 1;
    allDay.AllDay = true;
    allDay.Summary = "休暇";
    allDay.Description = "一行目\n二行目\n三行目\n四行目";
    TEventOccurrence overnight;
    overnight.Start = day + 22 * hour;
    overnight.End = day + 1 + 2 * hour;
    overnight.Summary = "夜行";
    TEventOccurrence untilMidnight = timed;
    untilMidnight.End = day + 1;
    untilMidnight.Location.clear();

    // The place is trimmed before it is bracketed, and of four description lines three stay and
    // the last becomes an ellipsis.
    EXPECT_EQ(PopupEventsText({timed, allDay}, day),
              "10:00-11:30 定例会（会議室）\r\n休暇\r\n  一行目\r\n  二行目\r\n  三行目\r\n  …");
    EXPECT_EQ(PopupEventsText({overnight}, day), "22:00- 夜行");
    EXPECT_EQ(PopupEventsText({overnight}, day + 1), "夜行");
    // An end at exactly the next midnight still belongs to this day and prints as 00:00, unlike
    // the open "22:00-" of an event that runs past it.
    EXPECT_EQ(PopupEventsText({untilMidnight}, day), "10:00-00:00 定例会");
    EXPECT_EQ(PopupEventsText({}, day), "");
}

TEST(DayPopupText, AddressesInBrackets)
{
    using V = std::vector<std::string>;
    // A bracket left open at a line end must not swallow the address on the next line.
    struct Case {
        const char *text;
        V expected;
    } cases[] = {
        {"見る [HTTPS://Example.JP/A] と [http://b.example/]", V{"https://example.jp/a", "http://b.example/"}},
        {"[http://a.example/\r\n[https://b.example/]", V{"https://b.example/"}},
        {"[file:///etc/passwd] [javascript:x] [10:00]", V{}},
        {"[http://a.example/] [http://unclosed", V{"http://a.example/"}},
        {"", V{}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BracketedAddresses(c.text), c.expected) << c.text;
}

TEST(DayPopupText, TrimRemovesBlanksAndControlCharacters)
{
    EXPECT_EQ(TrimText(" \t\r\n会議\r\n \x01"), "会議");
    EXPECT_EQ(TrimText("\r\n"), "");
}

TEST(DayPopupText, CellRectIsTheRoundedSeventhTimesThePlace)
{
    // The size is rounded before it is multiplied: 2 * 39 = 78, where 2 * 39.43 would round to 79.
    const TPopupRect r = PopupCellRect(276, 157, 2, 3); // 39.43 x 22.43
    EXPECT_EQ(r.Width, 39);
    EXPECT_EQ(r.Height, 22);
    EXPECT_EQ(r.Left, 78);
    EXPECT_EQ(r.Top, 66);
    EXPECT_EQ(PopupCellRect(0, 165, 0, 1).Height, 24); // 23.57
}

TEST(DayPopupText, PlacementAboveOrBelowAndInsideTheWorkArea)
{
    TPopupPlaceInput in;
    in.GridLeft = 100;
    in.GridTop = 200;
    in.Cell = {40, 60, 40, 20};
    in.Width = 150;
    in.Height = 80;
    in.Screen = {0, 0, 1280, 1024};
    in.WorkArea = {0, 0, 1280, 994};
    // With the grid at 100, 200 the cell's bottom is 200 + 60 + 20 = 280. Above the cell, the top
    // is 700 + 60 - 80 = 680. PointerY picks the side: in the "bottom" case 400 is in the upper
    // half, so the popup goes below at 980 and is then pushed up to 994 - 80 = 914.
    struct Case {
        const char *what;
        int gridLeft, gridTop, pointerY;
        TPopupRect screen, work;
        int left, top;
    } cases[] = {
        {"upper half: below the cell", 100, 200, 270, in.Screen, in.WorkArea, 160, 280},
        {"lower half: above the cell", 100, 700, 770, in.Screen, in.WorkArea, 160, 680},
        {"right edge: pushed left", 1200, 200, 270, in.Screen, in.WorkArea, 1130, 280},
        {"bottom: pushed up", 100, 900, 400, in.Screen, in.WorkArea, 160, 914},
        {"second screen's lower half", 1380, 700, 770, {1280, 0, 1280, 1024}, {1280, 0, 1280, 1024}, 1440, 680},
        {"left of the work area", -200, 200, 270, in.Screen, {0, 30, 1280, 994}, 0, 280},
    };
    for (const auto &c : cases) {
        in.GridLeft = c.gridLeft;
        in.GridTop = c.gridTop;
        in.PointerY = c.pointerY;
        in.Screen = c.screen;
        in.WorkArea = c.work;
        int left, top;
        PlacePopup(in, left, top);
        EXPECT_EQ(left, c.left) << c.what;
        EXPECT_EQ(top, c.top) << c.what;
    }
}

} // namespace
} // namespace veltra
