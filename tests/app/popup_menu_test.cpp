// The menu's rules without widgets: what each opener sets, the alpha a month
// returns to, the addresses opened and the clock's format.
#include "app/popup_menu.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TMenuPlace Place(int calNo, int year, int month, int day)
{
    TMenuPlace p;
    p.CalNo = calNo;
    p.Year = year;
    p.Month = month;
    p.Day = day;
    p.ShowTimeCalendarNo = 2;
    return p;
}

TEST(PrepareMenu, TrayDisablesThePerMonthItemsAndKeepsTheDayItems)
{
    const TMenuPreparation p = PrepareMenu(TMenuOpener::Tray, Place(3, 2026, 5, 3));
    EXPECT_EQ(p.WhatDay.Caption, "この日何の日?(&W)");
    EXPECT_EQ(p.WhatDay.Enabled, false);
    EXPECT_EQ(p.TransparentColor.Enabled, false);
    EXPECT_EQ(p.ShowTime.Enabled, false);
    // The last opening's state stays on these, and no calendar is chosen.
    EXPECT_FALSE(p.EditSchedule.Caption || p.EditSchedule.Enabled);
    EXPECT_FALSE(p.NoTransparentColor.Checked);
    EXPECT_FALSE(p.ActiveCalFormNo || p.ScheduleFormNo || p.TempScheduleDate);
}

TEST(PrepareMenu, GridOnADayNamesTheDayAndChoosesIt)
{
    TMenuPlace place = Place(2, 2026, 5, 3);
    place.Transparent = true;
    place.CurrentAlpha = 255;
    const TMenuPreparation p = PrepareMenu(TMenuOpener::Grid, place);
    EXPECT_EQ(p.WhatDay.Caption, "この日何の日? 5月3日(&W)");
    EXPECT_EQ(p.WhatDay.Enabled, true);
    EXPECT_EQ(p.EditSchedule.Caption, "予定の登録 5月3日(&D)");
    EXPECT_EQ(p.EditSchedule.Enabled, true);
    EXPECT_EQ(p.TransparentColor.Checked, true);
    EXPECT_EQ(p.NoTransparentColor.Checked, true);
    EXPECT_EQ(p.ShowTime.Enabled, true);
    EXPECT_EQ(p.ShowTime.Checked, true);
    EXPECT_EQ(p.ActiveCalFormNo, 2);
    EXPECT_EQ(p.ScheduleFormNo, 2);
    EXPECT_EQ(p.TempScheduleDate, EncodeDate(2026, 5, 3));
}

TEST(PrepareMenu, GridOffADayAndHeaderUsePlainDisabledCaptions)
{
    struct Case {
        TMenuOpener Opener;
        int CalNo, Day;
        bool NoTransparentSet;
    };
    for (const Case c : {Case{TMenuOpener::Grid, 1, 0, true}, Case{TMenuOpener::Header, 1, 0, false},
                         Case{TMenuOpener::Header, 4, 17, false}}) {
        const TMenuPreparation p = PrepareMenu(c.Opener, Place(c.CalNo, 2026, 5, c.Day));
        EXPECT_EQ(p.WhatDay.Caption, "この日何の日?(&W)");
        EXPECT_EQ(p.WhatDay.Enabled, false);
        EXPECT_EQ(p.EditSchedule.Caption, "予定の登録(&D)");
        EXPECT_EQ(p.EditSchedule.Enabled, false);
        EXPECT_EQ(p.TransparentColor.Enabled, true);
        // No clock on calendar 1, the one with the month navigation.
        EXPECT_EQ(p.ShowTime.Enabled, c.CalNo >= 2);
        EXPECT_EQ(p.NoTransparentColor.Checked.has_value(), c.NoTransparentSet);
        EXPECT_EQ(p.ActiveCalFormNo, c.CalNo);
        EXPECT_FALSE(p.TempScheduleDate || p.ScheduleFormNo);
    }
}

TEST(WhatDayAddress, ArticleOfTheDayUnderWiki)
{
    EXPECT_EQ(WhatDayAddress("https://ja.example.org", 5, 3), "https://ja.example.org/wiki/5%E6%9C%883%E6%97%A5");
    EXPECT_EQ(WhatDayAddress("https://ja.example.org/", 12, 31), "https://ja.example.org/wiki/12%E6%9C%8831%E6%97%A5");
}

TEST(ClockTimeFormat, DigitsWithTheLocalesHourWidth)
{
    const std::pair<const char *, const char *> cases[] = {
        {"H時mm分ss秒 t", "H:mm:ss"}, // Japanese: the cut "19時15分1" came from this one
        {"HH:mm:ss t", "HH:mm:ss"},   // German, British
        {"h:mm:ss AP t", "H:mm:ss"},  // American: digits, 24 hours
        {"'h'HH mm", "HH:mm:ss"},     // quoted text is not the hour
        {"", "H:mm:ss"},
    };
    for (const auto &[locale, want] : cases)
        EXPECT_EQ(ClockTimeFormat(locale), want) << locale;
}

} // namespace
TEST(PopupMenu, CountItemsReadAsTheirNumberWithoutARepeatedKey)
{
    const std::pair<int, const char *> cases[] = {{1, "&1"}, {9, "&9"}, {10, "1&0"}, {11, "11"}, {12, "12"}};
    for (const auto &[n, caption] : cases)
        EXPECT_EQ(CountItemCaption(n), caption) << n;
    // Shown without the marks, every item is its number alone.
    for (int n = 1; n <= 12; ++n) {
        std::string shown = CountItemCaption(n);
        std::erase(shown, '&');
        EXPECT_EQ(shown, std::to_string(n));
    }
}

} // namespace veltra
