#include "calendar_window/cell_text_layout.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

// A made-up font: every character is `size` pixels wide, a blank half that,
// and lines are two pixels more than the size apart.
int Width(const std::u16string &text, int size)
{
    int w = 0;
    for (char16_t c : text)
        w += c == u' ' ? size / 2 : size;
    return w;
}

int Pitch(int size)
{
    return size + 2;
}

std::vector<TCellTextLine> Fit(const std::vector<std::u16string> &names, int width, int height, int base = 9,
                               int floor = 7)
{
    return FitCellText(names, {width, height, base, floor}, Width, Pitch);
}

TEST(CellTextLayout, WholeNamesAtTheLargestSizeThatHoldsThem)
{
    struct Case {
        const char *name;
        std::vector<std::u16string> names;
        int width, height;
        std::vector<TCellTextLine> want;
    } cases[] = {
        {"room enough: one line at the base size", {u"こどもの日", u"立夏"}, 70, 30, {{u"こどもの日 立夏", 9}}},
        {"too wide together: a line each", {u"こどもの日", u"立夏"}, 60, 30, {{u"こどもの日", 9}, {u"立夏", 9}}},
        {"one line high: smaller, together", {u"こどもの日", u"立夏"}, 60, 15, {{u"こどもの日 立夏", 8}}},
        {"a long holiday name, smaller", {u"建国記念の日"}, 50, 15, {{u"建国記念の日", 8}}},
        {"holiday and solar term down to the floor", {u"春分の日", u"春分"}, 50, 15, {{u"春分の日 春分", 7}}},
        {"empty names left out", {u"", u"  ", u"立春"}, 50, 15, {{u"立春", 9}}},
        {"a long schedule line on two lines",
         {u"会議資料の準備と確認をする"},
         60,
         30,
         {{u"会議資料の準備", 8}, {u"と確認をする", 8}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Fit(c.names, c.width, c.height), c.want) << c.name;
}

TEST(CellTextLayout, TwoLinesBreakAtABlankWhenThereIsOne)
{
    const auto lines = Fit({u"Team meeting"}, 70, 30, 9, 9);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text, u"Team");
    EXPECT_EQ(lines[1].Text, u"meeting");
}

TEST(CellTextLayout, EllipsisOnlyWhenNothingElseFits)
{
    // One floor-size line of room: the name is cut, and the cut says so.
    auto lines = Fit({u"とても長い予定の名前がここにあります"}, 40, 10);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (TCellTextLine{u"とても長\u2026", 7}));
    EXPECT_LE(Width(lines[0].Text, 7), 40);

    // Two names, one line: both start on it, the end is cut.
    lines = Fit({u"こどもの日", u"立夏"}, 40, 10);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Text.back(), kEllipsis);

    // Room for a line each: the short name stays whole.
    lines = Fit({u"とても長い予定の名前がここにあります", u"立夏"}, 40, 20);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text.back(), kEllipsis);
    EXPECT_EQ(lines[1].Text, u"立夏");

    // Less than a floor-size line below the number: nothing at all rather
    // than text over the number.
    EXPECT_TRUE(Fit({u"立夏"}, 40, 8).empty());
}

TEST(CellTextLayout, EllipsisNeverSplitsASurrogatePair)
{
    const auto measure = [](const std::u16string &t) { return static_cast<int>(t.size()) * 10; };
    // U+20BB7 (two code units) sits where the cut would fall.
    const std::u16string text = u"ab\U00020BB7cd";
    EXPECT_EQ(Ellipsize(text, 30, measure), u"ab\u2026");
    EXPECT_EQ(Ellipsize(text, 50, measure), u"ab\U00020BB7\u2026");
    EXPECT_EQ(Ellipsize(text, 60, measure), text);
}

} // namespace
} // namespace veltra
