// Which windows count as covering a calendar, and where a calendar's bottom
// of the stack is when the desktop has a window of its own.
#include "platform/top_level_windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltra {
namespace {

bool Own(TNativeWindow w)
{
    return w == 1 || w == 2;
}

TTopLevelWindow Window(TNativeWindow id, TScreenRect rect, const char *title = "Editor")
{
    TTopLevelWindow w;
    w.Id = id;
    w.Title = title;
    w.Visible = true;
    w.Rect = rect;
    return w;
}

TEST(RectsIntersect, EdgesThatTouchOverlap)
{
    const TScreenRect a{100, 100, 200, 200};
    EXPECT_TRUE(RectsIntersect(a, {200, 150, 300, 160})); // shares the right edge
    EXPECT_TRUE(RectsIntersect(a, {0, 0, 100, 100}));     // one corner pixel
    EXPECT_TRUE(RectsIntersect(a, {120, 120, 130, 130})); // inside
    EXPECT_FALSE(RectsIntersect(a, {201, 100, 300, 200}));
    EXPECT_FALSE(RectsIntersect(a, {100, 0, 200, 99}));
}

TEST(IsOverlapped, OnlyTitledVisibleUnownedWindowsOfOthersCount)
{
    const TScreenRect calendar{100, 100, 400, 400};
    const TScreenRect over{300, 300, 900, 700};
    TTopLevelWindow untitled = Window(10, over, "");
    TTopLevelWindow owned = Window(11, over);
    owned.HasOwner = true;
    TTopLevelWindow hidden = Window(12, over);
    hidden.Visible = false;
    TTopLevelWindow desktop = Window(13, {0, 0, 1599, 999}, "Desktop");
    desktop.Desktop = true;
    TTopLevelWindow panel = Window(14, {0, 0, 1599, 999}, "Panel");
    panel.Panel = true;
    const TTopLevelWindow ours = Window(2, over, "Veltra month 2");
    const TTopLevelWindow elsewhere = Window(15, {401, 0, 900, 900});

    std::vector<TTopLevelWindow> windows{untitled, owned, hidden, desktop, panel, ours, elsewhere};
    EXPECT_FALSE(IsOverlapped(calendar, windows, Own));
    windows.push_back(Window(16, over));
    EXPECT_TRUE(IsOverlapped(calendar, windows, Own));
}

TEST(BottomSibling, AboveTheTopmostForeignDesktopWindow)
{
    TTopLevelWindow icons = Window(20, {0, 0, 1599, 999}, "Desktop");
    icons.Desktop = true;
    TTopLevelWindow ourDesktopKind = Window(1, {0, 0, 10, 10}, "Veltra month 1");
    ourDesktopKind.Desktop = true;
    const TTopLevelWindow editor = Window(30, {0, 0, 10, 10});
    EXPECT_EQ(BottomSibling(std::vector<TTopLevelWindow>{icons, ourDesktopKind, editor}, Own), 20u);
    EXPECT_EQ(BottomSibling(std::vector<TTopLevelWindow>{ourDesktopKind, editor}, Own), 0u);
}

TEST(HighestFirst, SentDownInThisOrderTheMonthsKeepTheirOrder)
{
    // Bottom to top: back 2, month 2, another program, back 1, month 1.
    std::vector<TTopLevelWindow> stack;
    for (TNativeWindow id : {21, 20, 7, 11, 10})
        stack.push_back(Window(id, {0, 0, 10, 10}));
    EXPECT_EQ(HighestFirst(stack, {20, 10}), (std::vector<TNativeWindow>{10, 20}));
    EXPECT_EQ(HighestFirst(stack, {10, 20}), (std::vector<TNativeWindow>{10, 20}));
    // A window just mapped is not listed yet: it goes down last.
    EXPECT_EQ(HighestFirst(stack, {30, 20, 31, 10}), (std::vector<TNativeWindow>{10, 20, 30, 31}));
    EXPECT_EQ(HighestFirst({}, {30, 20}), (std::vector<TNativeWindow>{30, 20}));
}

} // namespace
} // namespace veltra
