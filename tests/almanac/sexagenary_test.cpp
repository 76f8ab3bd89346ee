// Sexagenary cycle and nine stars.
#include "almanac_test_support.h"
#include "hoshimi.h"
#include "hoshimi_internal.h"

#include <gtest/gtest.h>

#include <string>

using namespace almanac_test;

namespace {

// Checks the sexagenary pairs and nine stars reported for a date, first against a table of dates,
// then day by day through 2024, then with kinds beyond the usual ones. SetdataDll chooses the
// date, and Eto and Star query whatever date was set last, so a test sets it before using them.
// The last test needs no date: it calls the switch-day search itself and reads the result from the
// library's shared table.
struct TPair {
    int Stem = -1, Branch = -1;
    std::string Name;
};

TPair Eto(int kind)
{
    TPair p;
    p.Name = FromShiftJis(EtoDll(kind, &p.Stem, &p.Branch));
    return p;
}

int Star(int kind, std::string *name = nullptr)
{
    int star = -1;
    const std::string n = FromShiftJis(KyuseiDll(kind, &star));
    if (name)
        *name = n;
    return star;
}

} // namespace

TEST(EtoAndKyusei, YearMonthAndDay)
{
    struct {
        int Year, Month, Day;
        const char *YearPair, *MonthPair, *DayPair;
        int YearStar, MonthStar, DayStar;
    } const cases[] = {
        {2024, 1, 1, "癸卯", "甲子", "甲子", 3, 6, 0}, // before 立春: still the year of 卯
        {2024, 2, 10, "甲辰", "丙寅", "甲辰", 2, 4, 4},
        {1984, 2, 5, "甲子", "丙寅", "己巳", 6, 7, 2},
        {2024, 2, 3, "癸卯", "乙丑", "丁酉", 3, 5, -1},
        {2024, 2, 4, "甲辰", "丙寅", "戊戌", 2, 4, -1}, // 立春 that day: the year turns at its end
        {2022, 2, 10, "壬寅", "壬寅", "甲午", 4, 1, -1},
    };
    for (const auto &c : cases) {
        int solarMonth;
        SetdataDll(0, 0, 0, c.Year, c.Month, c.Day, &solarMonth);
        const std::string date = std::to_string(c.Year) + "-" + std::to_string(c.Month) + "-" + std::to_string(c.Day);
        EXPECT_EQ(Eto(1).Name, c.YearPair) << date;
        EXPECT_EQ(Eto(2).Name, c.MonthPair) << date;
        EXPECT_EQ(Eto(3).Name, c.DayPair) << date;
        EXPECT_EQ(Star(1), c.YearStar) << date;
        EXPECT_EQ(Star(2), c.MonthStar) << date;
        // A DayStar of -1 in the table marks a row whose day star is not checked.
        if (c.DayStar >= 0) {
            EXPECT_EQ(Star(3), c.DayStar) << date;
        }
    }
}

TEST(EtoAndKyusei, IndicesMatchNames)
{
    int solarMonth;
    SetdataDll(0, 0, 0, 2024, 1, 1, &solarMonth);
    const TPair year = Eto(1);
    // Indices count from zero, so 癸卯 is stem 9 and branch 3; likewise star 3 is 四緑, the fourth
    // name.
    EXPECT_EQ(year.Stem, 9);
    EXPECT_EQ(year.Branch, 3);
    std::string name;
    EXPECT_EQ(Star(1, &name), 3);
    EXPECT_EQ(name, "四緑木星");
    EXPECT_EQ(Star(2, &name), 6);
    EXPECT_EQ(name, "七赤金星");
    EXPECT_EQ(Star(3, &name), 0);
    EXPECT_EQ(name, "一白水星");
}

TEST(EtoAndKyusei, DayCycleRunsThroughTheYear)
{
    // The day pair advances by one each day; the day star moves by one each
    // day, up after the winter switch and down after the summer one, except
    // on the switch days themselves.
    int solarMonth;
    int prevStem = -1, prevBranch = -1, prevStar = -1;
    int jumps = 0;
    for (long mjd = ModifiedJulianDate(2024, 1, 1); mjd <= ModifiedJulianDate(2024, 12, 31); ++mjd) {
        const TCivilDate c = CivilFromMjd(mjd);
        SetdataDll(0, 0, 0, c.Year, c.Month, c.Day, &solarMonth);
        const TPair day = Eto(3);
        const int star = Star(3);
        // 2024-01-01 is MJD 60310: 60310 % 10 = 0 and 60312 % 12 = 0, which is 甲子, as in the first
        // row of the table above.
        EXPECT_EQ(day.Stem, mjd % 10);
        EXPECT_EQ(day.Branch, (mjd + 2) % 12);
        if (prevStem >= 0) {
            EXPECT_EQ(day.Stem, (prevStem + 1) % 10);
            EXPECT_EQ(day.Branch, (prevBranch + 1) % 12);
            // Adding 9 keeps the difference positive: from 8 up to 0 gives 1, from 0 down to 8
            // gives 8. Any other step counts as a jump.
            const int step = (star - prevStar + 9) % 9;
            if (step != 1 && step != 8)
                ++jumps;
        }
        prevStem = day.Stem;
        prevBranch = day.Branch;
        prevStar = star;
    }
    EXPECT_LE(jumps, 2) << "only the two switch days break the run";
}

TEST(EtoAndKyusei, KindsOutsideTheTableNeverReadPastTheNames)
{
    int solarMonth;
    SetdataDll(0, 0, 0, 2024, 1, 1, &solarMonth);
    // These kinds serve as the index themselves: 5 gives stem 5 and branch 5. At 11 the ten stems
    // have run out and the branch name stands alone; 12 is past both lists.
    EXPECT_EQ(Eto(5).Name, "己巳");
    const TPair eleven = Eto(11);
    EXPECT_EQ(eleven.Stem, 11);
    EXPECT_EQ(eleven.Name, "亥");
    EXPECT_EQ(Eto(12).Name, "");
    EXPECT_EQ(Eto(-3).Name, "");
    std::string name = "x";
    EXPECT_EQ(Star(9, &name), 9);
    EXPECT_EQ(name, "");
    EXPECT_EQ(Star(0, &name), 0);
    EXPECT_EQ(name, "一白水星");
}

TEST(NineStarSwitch, TakesTheNearestKoshiOrTheAdjacentKogo)
{
    // MJD 60300 (2023-12-22): not next to 甲午, nearest 甲子 is found outward.
    hoshimi::NineStarSwitch(2, 60300);
    const long start = hoshimi::NineStarTable[2].StartDay;
    // Stem 0 with branch 0 is 甲子. MJD 60300 has stem 0 and branch 2, so the nearest is 60310; with
    // a cycle of 60 days it is never more than 30 away.
    EXPECT_EQ(start % 10, 0);
    EXPECT_EQ((start + 2) % 12, 0);
    EXPECT_LE(std::abs(start - 60300), 30);
    EXPECT_EQ(hoshimi::NineStarTable[2].Star, 0);
    // A 甲午 day (stem 0, branch 6) one day away takes over.
    long kogo = 60300;
    while (!(kogo % 10 == 0 && (kogo + 2) % 12 == 6))
        ++kogo;
    // The loop stops at 60340, so the search starts from 60339 and must move one day forward.
    hoshimi::NineStarSwitch(1, kogo - 1);
    EXPECT_EQ(hoshimi::NineStarTable[1].StartDay, kogo);
    EXPECT_EQ(hoshimi::NineStarTable[1].Star, 2);
}
