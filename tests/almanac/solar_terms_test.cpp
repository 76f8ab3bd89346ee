// Solar terms and seasonal days.
#include "almanac_test_support.h"
#include "hoshimi.h"
#include "hoshimi_internal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace almanac_test;

namespace {

// Checks which solar term or seasonal day falls on a date, its hour and the Sun's longitude at the
// end of the day, then the days of 立春 and the equinoxes for a year. SekkiOf sets the date and
// queries it in one step, so the tests can walk through dates freely. KisetuDll takes no date and
// depends on the last SetdataDll.
struct TSekki {
    int Index;
    double Hour, EndLongitude;
    std::string Name;
};

TSekki SekkiOf(int y, int m, int d)
{
    int solarMonth;
    SetdataDll(0, 0, 0, y, m, d, &solarMonth);
    TSekki r;
    r.Name = FromShiftJis(SekkiDll(&r.Index, &r.Hour, &r.EndLongitude));
    return r;
}

} // namespace

TEST(SekkiDll, TermsAndMarkers)
{
    // Index 27 means no term. The hour is then a marker: 99.9 when the Sun passes a whole degree
    // that yields no event, 88.8 when it passes none.
    struct {
        int Year, Month, Day, Index;
        double Hour;
        const char *Name;
    } const cases[] = {
        {2024, 2, 4, 1, 17.4625, "立春"}, {2024, 3, 20, 4, 12.1332, "春分"}, {2023, 4, 20, 6, 17.2665, "穀雨"},
        {2025, 1, 17, 0, 6.2755, "土用"}, {2024, 1, 1, 27, 99.9, "－－"}, // passes 280°, not an event
        {2024, 4, 21, 27, 88.8, "－－"},                                  // passes no whole degree
        {2024, 12, 7, 27, 99.9, "－－"}, // passes 255° and 256°: only 256 is looked at, 大雪 is lost
        {2024, 1, 18, 27, 99.9, "－－"}, // 297° is passed but 298 is looked at
    };
    for (const auto &c : cases) {
        const TSekki r = SekkiOf(c.Year, c.Month, c.Day);
        EXPECT_EQ(r.Index, c.Index) << c.Year << "-" << c.Month << "-" << c.Day;
        EXPECT_NEAR(r.Hour, c.Hour, 5e-5) << c.Year << "-" << c.Month << "-" << c.Day;
        EXPECT_EQ(r.Name, c.Name) << c.Year << "-" << c.Month << "-" << c.Day;
    }
    // The end longitude is left unnormalised around 春分.
    EXPECT_NEAR(SekkiOf(2024, 3, 20).EndLongitude, 360.4912, 5e-5);
    EXPECT_NEAR(SekkiOf(2024, 1, 1).EndLongitude, 280.6752, 5e-5);
}

TEST(SekkiDll, TheYear2024)
{
    // The solar terms of 2024 as the national almanac lists them, and the
    // seasonal days; 大雪 (12-07) is missed because the Sun passes two whole
    // degrees that day.
    const std::map<std::string, std::string> expected = {
        {"01-06", "小寒"}, {"01-20", "大寒"}, {"02-04", "立春"},   {"02-19", "雨水"}, {"03-05", "啓蟄"},
        {"03-20", "春分"}, {"04-04", "清明"}, {"04-19", "穀雨"},   {"05-05", "立夏"}, {"05-20", "小満"},
        {"06-05", "芒種"}, {"06-21", "夏至"}, {"07-06", "小暑"},   {"07-22", "大暑"}, {"08-07", "立秋"},
        {"08-22", "処暑"}, {"09-07", "白露"}, {"09-22", "秋分"},   {"10-08", "寒露"}, {"10-23", "霜降"},
        {"11-07", "立冬"}, {"11-22", "小雪"}, {"12-21", "冬至"},   {"04-16", "土用"}, {"07-19", "土用"},
        {"10-20", "土用"}, {"06-10", "入梅"}, {"07-01", "半夏生"},
    };
    std::map<std::string, std::string> found;
    for (long mjd = ModifiedJulianDate(2024, 1, 1); mjd <= ModifiedJulianDate(2024, 12, 31); ++mjd) {
        const TCivilDate c = CivilFromMjd(mjd);
        const TSekki r = SekkiOf(c.Year, c.Month, c.Day);
        if (r.Index == 27)
            continue;
        // The markers 88.8 and 99.9 would fail here, so a reported term must carry a real hour.
        EXPECT_TRUE(r.Hour >= 0 && r.Hour < 24) << r.Name;
        char key[16];
        std::snprintf(key, sizeof key, "%02d-%02d", c.Month, c.Day);
        found[key] = r.Name;
    }
    // Comparing whole maps catches a term on an unexpected day as well as a missing one.
    EXPECT_EQ(found, expected);
}

TEST(KisetuDll, EquinoxesAndRisshunOf2024)
{
    int solarMonth;
    // A July date lies away from all three days asked for, so the answers must come from its year.
    SetdataDll(0, 0, 0, 2024, 7, 7, &solarMonth);
    // These hours are not those of SekkiDll: 春分 is 12.1070 here and 12.1332 there, about a minute
    // and a half apart.
    struct {
        int Kind, Day;
        double Hour;
    } const cases[] = {{1, 4, 17.4363}, {2, 20, 12.1070}, {3, 22, 21.7320}};
    for (const auto &c : cases) {
        double hour = -1;
        EXPECT_EQ(KisetuDll(c.Kind, &hour), c.Day) << c.Kind;
        EXPECT_NEAR(hour, c.Hour, 5e-5) << c.Kind;
    }
    for (int kind : {0, 4, -1}) {
        double hour = -7;
        // Zero is no day of a month, so the return value alone tells that the kind is unknown.
        EXPECT_EQ(KisetuDll(kind, &hour), 0);
        EXPECT_EQ(hour, -7) << "another kind leaves the hour alone";
    }
}
