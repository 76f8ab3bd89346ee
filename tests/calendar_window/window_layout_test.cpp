#include "calendar_window/window_layout.h"

#include <gtest/gtest.h>

namespace veltra {
namespace {

TEST(WindowLayout, GridIsCutToMultiplesOfSevenAndCentred)
{
    struct Case {
        int clientWidth, left, width;
    } cases[] = {{300, 3, 294}, {305, 5, 294}, {310, 4, 301}};
    for (const auto &c : cases) {
        const TRect r = GridRectFor(c.clientWidth, 300, 30);
        EXPECT_EQ(r.Left, c.left) << c.clientWidth;
        EXPECT_EQ(r.Width, c.width) << c.clientWidth;
        EXPECT_EQ(r.Top, 30);
        EXPECT_EQ(r.Height, 266); // 267 cut to 266
    }
    EXPECT_EQ(GridFontSizeFor(300, 300), 12);
    EXPECT_EQ(GridFontSizeFor(500, 200), 20);
    EXPECT_EQ(HeaderFontSizeFor(10), 13);
    EXPECT_EQ(HeaderFontSizeFor(15), 20); // 19.5 goes to the even 20
}

TEST(WindowLayout, WheelResize)
{
    const TSize screen{1000, 700};
    struct Case {
        TSize in;
        int delta;
        bool x, y;
        TSize out;
    } cases[] = {
        {{300, 300}, -120, false, false, {330, 330}}, {{300, 300}, -120, true, false, {307, 300}},
        {{300, 300}, -120, false, true, {300, 307}},  {{300, 300}, -120, true, true, {307, 300}}, // X wins over Y
        {{300, 300}, 120, false, false, {270, 270}},  {{210, 205}, 120, false, false, {200, 200}},
        {{203, 300}, 120, true, false, {200, 300}},   {{950, 690}, -120, false, false, {1000, 700}},
        {{300, 300}, 0, false, false, {300, 300}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WheelResize(c.in, c.delta, c.x, c.y, screen), c.out)
            << c.in.Width << "x" << c.in.Height << " " << c.delta;
    EXPECT_EQ(WheelFade(87, -120), 107);
    EXPECT_EQ(WheelFade(250, -120), 255);
    EXPECT_EQ(WheelFade(10, 120), 0);
}

TEST(WindowLayout, WheelThrottleUsesTheAbsoluteTickDistance)
{
    TWheelThrottle t;
    EXPECT_TRUE(t.Pass(10000));
    EXPECT_FALSE(t.Pass(10499));
    EXPECT_TRUE(t.Pass(10500));
    // A counter that went backwards (wrapped) is still compared by distance.
    EXPECT_FALSE(t.Pass(10200));
    TWheelThrottle wrapped;
    EXPECT_TRUE(wrapped.Pass(0xFFFFFF00u));
    EXPECT_TRUE(wrapped.Pass(100)); // far apart once wrapped
}

TEST(WindowLayout, ClampToWorkArea)
{
    const TRect area{0, 0, 1000, 700};
    struct Case {
        TRect in, out;
    } cases[] = {
        {{-50, 100, 300, 300}, {0, 100, 300, 300}},
        {{800, 100, 300, 300}, {700, 100, 300, 300}},
        {{100, 500, 300, 300}, {100, 400, 300, 300}},
        {{100, -20, 300, 300}, {100, 0, 300, 300}},
        // Wider than the area: right edge wins because it is tested last.
        {{0, 0, 1200, 300}, {-200, 0, 1200, 300}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClampToWorkArea(c.in, area), c.out) << c.in.Left << "," << c.in.Top;
}

TEST(WindowLayout, Placement)
{
    EXPECT_EQ(FirstStartPlacement({0, 0, 1280, 760}, 0), (TRect{780, 260, 500, 500}));
    EXPECT_EQ(FirstStartPlacement({0, 0, 1280, 760}, 2), (TRect{780, 240, 500, 500}));
    EXPECT_EQ(StoredPlacementDefault(1280, 2), (TRect{980, 600, 300, 300}));
    const TRect desktop{0, 0, 2560, 1024};
    EXPECT_EQ(KeepOnDesktop({-400, 300, 300, 300}, desktop), (TRect{0, 0, 300, 300}));
    EXPECT_EQ(KeepOnDesktop({2000, 300, 300, 300}, desktop), (TRect{2000, 300, 300, 300}));
}

TEST(WindowLayout, MonthArithmetic)
{
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
    EXPECT_EQ(IncMonth(EncodeDate(2024, 12, 31), 1), EncodeDate(2025, 1, 31));
    EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 15), -2), EncodeDate(2023, 11, 15));
    EXPECT_EQ(LastDayOfMonth(EncodeDate(2023, 2, 3)), EncodeDate(2023, 2, 28));
    EXPECT_EQ(FieldToInt("12"), 12);
    EXPECT_EQ(FieldToInt(""), 0);
    EXPECT_EQ(FieldToInt("1x"), 0);
}

TEST(WindowLayout, FirstMonthShown)
{
    const TDateTime today = EncodeDate(2026, 3, 18) + 0.5;
    TFirstMonthInput in;
    in.Today = today;
    in.CalendarCount = 3;
    EXPECT_EQ(FirstMonthShown(in).First, EncodeDate(2026, 3, 1));

    in.ShowMonth = 1;
    in.YearField = "2025";
    in.MonthField = "11";
    EXPECT_EQ(FirstMonthShown(in).First, EncodeDate(2025, 11, 1));

    // Closed with the current month in window 3: it comes back in window 3.
    in.IsStart = true;
    in.StoredTodayCalendarNo = 3;
    const auto r = FirstMonthShown(in);
    EXPECT_EQ(r.First, EncodeDate(2026, 1, 1));
    EXPECT_TRUE(r.FieldsChanged);
    EXPECT_EQ(r.Year, 2026);
    EXPECT_EQ(r.Month, 1);

    in.StoredTodayCalendarNo = 4; // beyond the count: the fields rule
    EXPECT_EQ(FirstMonthShown(in).First, EncodeDate(2025, 11, 1));

    in.IsStart = false;
    in.MonthField = "13";
    EXPECT_EQ(FirstMonthShown(in).First, EncodeDate(2026, 3, 18));

    in.ShowMonth = 7; // only by editing the file: read as the current month
    EXPECT_EQ(FirstMonthShown(in).First, EncodeDate(2026, 3, 1));

    EXPECT_EQ(TodayCalendarNoFor({1, 2, 3}, today), 3);
    EXPECT_EQ(TodayCalendarNoFor({4, 5}, today), 0);
    EXPECT_EQ(RolloverFirstMonth(EncodeDate(2026, 1, 1), 3), EncodeDate(2025, 11, 1));
}

TEST(WindowLayout, MonthsStopAtTheEndsOfTheCalendar)
{
    // Past either end EncodeDate gives 0, which used to show as 1899-12.
    const struct {
        TDateTime from;
        int months;
        TDateTime to;
    } steps[] = {
        {EncodeDate(9999, 11, 30), 1, EncodeDate(9999, 12, 30)},
        {EncodeDate(9999, 12, 1), 1, EncodeDate(9999, 12, 1)},
        {EncodeDate(9999, 11, 1), 3, EncodeDate(9999, 12, 1)},
        {EncodeDate(1, 1, 31), -1, EncodeDate(1, 1, 31)},
        {EncodeDate(1, 3, 31), -2, EncodeDate(1, 1, 31)},
        {EncodeDate(2024, 1, 31), 1, EncodeDate(2024, 2, 29)},
        {EncodeDate(2024, 1, 1), -2147483647, EncodeDate(1, 1, 1)},
    };
    for (const auto &c : steps)
        EXPECT_EQ(IncMonth(c.from, c.months), c.to) << c.from << " " << c.months;

    EXPECT_EQ(FirstMonthWithin(EncodeDate(9999, 11, 1), 4), EncodeDate(9999, 9, 1));
    EXPECT_EQ(FirstMonthWithin(EncodeDate(9999, 12, 1), 1), EncodeDate(9999, 12, 1));
    EXPECT_EQ(FirstMonthWithin(EncodeDate(2026, 3, 1), 12), EncodeDate(2026, 3, 1));

    // Count=4, ShowMonth=1, Month=9999/11/01: the four windows end at 9999-12
    // and the fields say where they start.
    TFirstMonthInput in;
    in.ShowMonth = 1;
    in.YearField = "9999";
    in.MonthField = "11";
    in.CalendarCount = 4;
    in.Today = EncodeDate(2026, 3, 18);
    const auto r = FirstMonthShown(in);
    EXPECT_EQ(r.First, EncodeDate(9999, 9, 1));
    EXPECT_TRUE(r.FieldsChanged);
    EXPECT_EQ(r.Year, 9999);
    EXPECT_EQ(r.Month, 9);
    in.MonthField = "9";
    EXPECT_FALSE(FirstMonthShown(in).FieldsChanged);
}

TEST(WindowLayout, StoredSizesAreBoundedByTheDesktop)
{
    const TSize desktop{1920, 1080};
    const struct {
        TSize stored, used;
    } cases[] = {
        {{300, 310}, {300, 310}},
        {{100000, 100000}, {1920, 1080}}, // cost 124 s and 4 GB for the shape
        {{32767, 50}, {1920, 200}},
        {{-5, 2147483647}, {200, 1080}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BoundedStoredSize(c.stored, desktop), c.used) << c.stored.Width << "x" << c.stored.Height;
    // A desktop smaller than the smallest window still gets the smallest window.
    EXPECT_EQ(BoundedStoredSize({500, 500}, {150, 150}), (TSize{200, 200}));
}

TEST(WindowLayout, CaptionShrinkingEndsWhereTheTwoPointWalkEnds)
{
    // The walk this replaces: 2 points a step, a layout each.
    const auto walk = [](int points, int smallest, int fitsAt) {
        while (points > fitsAt && points > smallest)
            points -= 2;
        return points;
    };
    const struct {
        int points, fitsAt;
    } cases[] = {{14, 20}, {14, 14}, {14, 13}, {14, 12}, {15, 8}, {11, 2}, {12, 2}, {7, 2}, {6, 2}, {5, 2}, {-1, 2}};
    for (const auto &c : cases) {
        int looks = 0;
        const int got = CaptionPointsThatFit(c.points, 6, [&](int p) {
            ++looks;
            return p > c.fitsAt;
        });
        EXPECT_EQ(got, walk(c.points, 6, c.fitsAt)) << c.points << " fits at " << c.fitsAt;
    }
    // A damaged font record's size: a handful of layouts, not 650 million.
    int looks = 0;
    EXPECT_EQ(CaptionPointsThatFit(1300579066, 6,
                                   [&](int p) {
                                       ++looks;
                                       return p > 30;
                                   }),
              30);
    EXPECT_LE(looks, 32);
}

TEST(WindowLayout, CloseWritesLayoutOfShownCalendarsOnly)
{
    TCloseLayoutInput in;
    in.Calendars = {{{10, 20, 300, 310}, false, 87, 4}, {{400, 20, 300, 300}, true, 0, 5}};
    in.ShowMonth = 1;
    in.YearField = "2026";
    in.MonthField = "x";
    in.Today = EncodeDate(2026, 3, 18);
    int todayNo = -1;
    const auto writes = CloseLayoutWrites(in, todayNo);
    std::vector<std::string> keys;
    keys.reserve(writes.size());
    for (const auto &w : writes)
        keys.push_back(w.Section + "/" + w.Key);
    const std::vector<std::string> expected = {"Calendar/Count",
                                               "CalForm1/Left",
                                               "CalForm1/Top",
                                               "CalForm1/Width",
                                               "CalForm1/Height",
                                               "Calendar/Transparent1",
                                               "Calendar/AlphaBlendValue_1",
                                               "CalForm2/Left",
                                               "CalForm2/Top",
                                               "CalForm2/Width",
                                               "CalForm2/Height",
                                               "Calendar/Transparent2",
                                               "Calendar/AlphaBlendValue_2",
                                               "Calendar/ShowMonth",
                                               "Calendar/Month",
                                               "Calendar/TodayCalendarNo"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(writes[0].Integer, 2);
    EXPECT_EQ(writes[4].Integer, 310);
    EXPECT_EQ(writes[11].Integer, 1);
    EXPECT_EQ(writes[14].Date, EncodeDate(2026, 3, 18)); // invalid month field: today
    EXPECT_EQ(todayNo, 0);                               // neither shows March
    EXPECT_EQ(writes[15].Integer, 0);
}

TEST(RestoredAlpha, NothingSavedGives120)
{
    EXPECT_EQ(RestoredAlpha(0), 120);
    EXPECT_EQ(RestoredAlpha(-3), 120);
    EXPECT_EQ(RestoredAlpha(1), 1);
    EXPECT_EQ(RestoredAlpha(200), 200);
}

} // namespace
} // namespace veltra

namespace veltra {

TEST(WindowLayout, NewCalendarsFillFreePlacesInsideTheWorkArea)
{
    const TRect work{0, 0, 1600, 960};
    // Twelve months of 300 x 300 next to a first-start month at the corner:
    // each new one lies inside the work area and over no other.
    std::vector<TRect> placed{{1100, 460, 500, 500}};
    for (int c = 0; c < 11; ++c) {
        const TRect r = PlaceNewCalendar(work, {300, 300}, placed, c);
        EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Right() <= 1600 && r.Bottom() <= 960) << c;
        for (const TRect &o : placed)
            EXPECT_FALSE(r.Left < o.Right() && o.Left < r.Right() && r.Top < o.Bottom() && o.Top < r.Bottom())
                << "month " << c + 2 << " over another";
        placed.push_back(r);
    }
    EXPECT_EQ(placed[1], (TRect{0, 0, 300, 300}));
    EXPECT_EQ(placed[2], (TRect{300, 0, 300, 300}));

    // No room left: a cascade that still stays inside; a window larger than
    // the work area is cut to it.
    const TRect full = PlaceNewCalendar({0, 0, 400, 400}, {300, 300}, {{0, 0, 400, 400}}, 2);
    EXPECT_EQ(full, (TRect{70, 70, 300, 300}));
    EXPECT_EQ(PlaceNewCalendar({10, 20, 800, 600}, {1000, 700}, {}, 0), (TRect{10, 20, 800, 600}));
}

} // namespace veltra

namespace veltra {

TEST(WindowLayout, ArrangedMonthsFillEqualCellsFromTheBottomRight)
{
    const auto overlap = [](const TRect &a, const TRect &b) {
        return a.Left < b.Right() && b.Left < a.Right() && a.Top < b.Bottom() && b.Top < a.Bottom();
    };
    struct Case {
        TRect work;
        int count;
        TSize preferred;
        TRect first, last; // windows 1 and `count`
        bool apart;        // room for every month without overlap
    } cases[] = {
        // Twelve first-start windows on 1600 x 1000: four by three, shrunk.
        {{0, 0, 1600, 1000}, 12, {500, 500}, {268, 1, 333, 333}, {1267, 667, 333, 333}, true},
        // Small windows keep their size; four by three beats five by three.
        {{0, 0, 1600, 1000}, 12, {300, 300}, {400, 100, 300, 300}, {1300, 700, 300, 300}, true},
        // One month sits where the first start puts it.
        {{0, 30, 1600, 970}, 1, {500, 500}, {1100, 500, 500, 500}, {1100, 500, 500, 500}, true},
        {{0, 0, 1600, 1000}, 2, {500, 500}, {600, 500, 500, 500}, {1100, 500, 500, 500}, true},
        // Five do not divide by two rows: one row of five.
        {{0, 0, 1600, 1000}, 5, {300, 300}, {100, 700, 300, 300}, {1300, 700, 300, 300}, true},
        // A panel on the left; two by two keeps the size where a row of
        // three would shrink it.
        {{200, 0, 1400, 1000}, 3, {600, 400}, {400, 200, 600, 400}, {400, 600, 600, 400}, true},
        // A window below the smallest size is raised to it.
        {{0, 0, 1600, 1000}, 2, {120, 150}, {1200, 800, 200, 200}, {1400, 800, 200, 200}, true},
        // Twelve smallest windows fill 800 x 600 exactly.
        {{0, 0, 800, 600}, 12, {300, 300}, {0, 0, 200, 200}, {600, 400, 200, 200}, true},
        // No room for twelve: they overlap evenly, every one still inside.
        {{0, 0, 640, 480}, 12, {300, 300}, {2, 0, 200, 200}, {440, 280, 200, 200}, false},
    };
    for (const Case &c : cases) {
        const std::vector<TRect> r = ArrangeCalendars(c.work, c.count, c.preferred);
        ASSERT_EQ(static_cast<int>(r.size()), c.count);
        EXPECT_EQ(r.front(), c.first) << c.count << " on " << c.work.Width;
        EXPECT_EQ(r.back(), c.last) << c.count << " on " << c.work.Width;
        for (std::size_t i = 0; i < r.size(); ++i) {
            EXPECT_TRUE(LiesWithin(r[i], c.work)) << "month " << i + 1;
            EXPECT_EQ(r[i].Width, r[0].Width);
            EXPECT_EQ(r[i].Height, r[0].Height);
            if (i > 0) { // month order, row by row
                EXPECT_TRUE(r[i].Top > r[i - 1].Top || (r[i].Top == r[i - 1].Top && r[i].Left > r[i - 1].Left));
            }
            for (std::size_t j = 0; j < i && c.apart; ++j)
                EXPECT_FALSE(overlap(r[i], r[j])) << "months " << j + 1 << " and " << i + 1;
        }
    }
    EXPECT_TRUE(ArrangeCalendars({0, 0, 1600, 1000}, 0, {300, 300}).empty());
}

} // namespace veltra

namespace veltra {

TEST(WindowLayout, GoTakesTheShownYearOrMonthForAnEmptyField)
{
    struct Case {
        const char *year, *month;
        bool ok;
        TDateTime first;
    } cases[] = {
        {"", "3", true, EncodeDate(2026, 3, 1)},     // the year shown greyed
        {"2030", "", true, EncodeDate(2030, 12, 1)}, // the month shown greyed
        {"", "", true, EncodeDate(2026, 12, 1)},
        {"2027", "1", true, EncodeDate(2027, 1, 1)},
        {"", "13", false, 0},
        {"abc", "3", false, 0}, // typed, not empty: still refused
        {"0", "3", false, 0},
    };
    for (const Case &c : cases) {
        TDateTime first = 0;
        EXPECT_EQ(GoMonth(c.year, c.month, 2026, 12, first), c.ok) << c.year << "/" << c.month;
        if (c.ok) {
            EXPECT_EQ(first, c.first) << c.year << "/" << c.month;
        }
    }
}

} // namespace veltra
