// Lunisolar date and rokuyo.
#include "almanac_test_support.h"
#include "hoshimi.h"
#include "hoshimi_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace almanac_test;

namespace {

struct TLunar {
    int Month, Day, Rokuyo;
    std::string Name;
};

TLunar LunarOf(int y, int m, int d)
{
    int solarMonth;
    SetdataDll(0, 0, 0, y, m, d, &solarMonth);
    TLunar r;
    r.Name = FromShiftJis(RokuyoDll(&r.Month, &r.Day, &r.Rokuyo));
    return r;
}

struct TRokuyoCase {
    int Year, Month, Day;
    int LunarMonth, LunarDay, Rokuyo;
    const char *Name;
};

void ExpectCases(const TRokuyoCase *begin, const TRokuyoCase *end)
{
    for (const TRokuyoCase *c = begin; c != end; ++c) {
        const TLunar r = LunarOf(c->Year, c->Month, c->Day);
        const std::string date =
            std::to_string(c->Year) + "-" + std::to_string(c->Month) + "-" + std::to_string(c->Day);
        EXPECT_EQ(r.Month, c->LunarMonth) << date;
        EXPECT_EQ(r.Day, c->LunarDay) << date;
        EXPECT_EQ(r.Rokuyo, c->Rokuyo) << date;
        if (c->Name) {
            EXPECT_EQ(r.Name, c->Name) << date;
        }
    }
}

// The library without its stored years, asked day by day: the tables of each
// year are built over those of the year asked before, as a caller stepping
// through the days finds them.
class TDayByDay {
public:
    hoshimi::TLunisolarDate Ask(int y, int m, int d)
    {
        if (!FAsked || y != FYear) {
            hoshimi::BuildLunisolarYear(y, FTables);
            FYear = y;
            FAsked = true;
        }
        return hoshimi::LookUpLunisolarDate(FTables, y, m, d);
    }

private:
    hoshimi::TLunisolarYear FTables;
    int FYear = 0;
    bool FAsked = false;
};

std::string DateText(const TCivilDate &c)
{
    return std::to_string(c.Year) + "-" + std::to_string(c.Month) + "-" + std::to_string(c.Day);
}

} // namespace

TEST(RokuyoDll, DatesOfTheLunisolarCalendar)
{
    // Leap months and month starts as the Japanese almanacs give them.
    const TRokuyoCase cases[] = {
        {2000, 1, 1, 11, 25, 4, "大安"},
        {2024, 1, 1, 11, 20, 5, "赤口"},
        {2024, 2, 10, 1, 1, 0, "先勝"},
        {2024, 2, 9, 12, 30, 4, "大安"},
        {2012, 4, 21, -3, 1, 2, "先負"},
        {2014, 10, 24, -9, 1, 2, nullptr},
        {2020, 5, 23, -4, 1, 3, "仏滅"},
        {2023, 3, 22, -2, 1, 1, "友引"},
        {2017, 6, 24, -5, 1, 4, "大安"},
        {2017, 7, 23, 6, 1, 5, "赤口"},
        {2014, 11, 22, 10, 1, 3, nullptr},
        {2024, 12, 31, 12, 1, 5, nullptr},
        {2025, 1, 29, 1, 1, 0, "先勝"},
        {2025, 7, 25, -6, 1, 5, "赤口"},
        {2024, 6, 21, 5, 16, 1, "友引"},
        // Lunar new year of recent years.
        {2023, 1, 22, 1, 1, 0, nullptr},
        {2022, 2, 1, 1, 1, 0, nullptr},
        {2021, 2, 12, 1, 1, 0, nullptr},
        {2020, 1, 25, 1, 1, 0, nullptr},
        {2019, 2, 5, 1, 1, 0, nullptr},
    };
    ExpectCases(std::begin(cases), std::end(cases));
}

TEST(RokuyoDll, YearsWithFixedMonthNumbers)
{
    // 1975, 1985, 2033 and 2034 hold a month with two principal terms.
    const TRokuyoCase cases[] = {
        {2033, 8, 25, 8, 1, 1, nullptr},  {2033, 9, 23, 9, 1, 2, nullptr},  {2033, 12, 22, -11, 1, 4, "大安"},
        {2034, 1, 1, -11, 11, 2, "先負"}, {2034, 2, 19, 1, 1, 0, nullptr},  {1975, 1, 1, 11, 19, 4, "大安"},
        {1975, 1, 12, 12, 1, 5, nullptr}, {1985, 1, 1, 11, 11, 2, nullptr}, {1985, 2, 20, 1, 1, 0, nullptr},
    };
    ExpectCases(std::begin(cases), std::end(cases));
}

TEST(RokuyoDll, YearsWhoseNumberingSkipsAMonth)
{
    // A month holds two principal terms and the numbering leaves entries
    // alone, which keep what the year before put there: asked day by day the
    // library gives these, 1965's as the published almanac does, and so it
    // must whatever was asked before.
    const TRokuyoCase cases[] = {
        {1965, 11, 22, 9, 30, 1, nullptr}, {1965, 11, 23, 11, 1, 4, "大安"},  {1965, 12, 22, 11, 30, 3, nullptr},
        {1965, 12, 23, 12, 1, 5, nullptr}, {1965, 12, 31, 12, 9, 1, nullptr}, {2053, 2, 19, 1, 1, 0, "先勝"},
        {2053, 2, 26, 1, 8, 1, nullptr},
    };
    hoshimi::ForgetLunisolarYears();
    ExpectCases(std::begin(cases), std::end(cases));
    hoshimi::ForgetLunisolarYears();
    for (int year : {2060, 1966, 2052, 1964})
        LunarOf(year, 6, 1);
    ExpectCases(std::begin(cases), std::end(cases));
}

TEST(RokuyoDll, EveryDayAsACallerAskingDayByDayGetsIt)
{
    // Every day of 1900-2100 and of a year in about every hundred across the
    // stored ones and beyond, asked through the exports in day order, after
    // the last day of the year before.
    std::vector<int> years = {0, 10000, 10001};
    for (int year = 1; year <= 9999; year += 97)
        years.push_back(year);
    std::vector<std::pair<long, long>> spans = {{ModifiedJulianDate(1899, 12, 31), ModifiedJulianDate(2100, 12, 31)}};
    for (int year : years)
        spans.push_back({ModifiedJulianDate(year - 1, 12, 31), ModifiedJulianDate(year, 12, 31)});
    for (const auto &[first, last] : spans) {
        TDayByDay dayByDay;
        dayByDay.Ask(CivilFromMjd(first).Year, 12, 31);
        LunarOf(CivilFromMjd(first).Year, 12, 31);
        for (long mjd = first + 1; mjd <= last; ++mjd) {
            const TCivilDate c = CivilFromMjd(mjd);
            const hoshimi::TLunisolarDate expected = dayByDay.Ask(c.Year, c.Month, c.Day);
            const TLunar r = LunarOf(c.Year, c.Month, c.Day);
            ASSERT_EQ(r.Month, expected.Month) << DateText(c);
            ASSERT_EQ(r.Day, expected.Day) << DateText(c);
            ASSERT_EQ(r.Rokuyo, expected.Rokuyo) << DateText(c);
        }
    }
}

TEST(RokuyoDll, DaysRunOnWithoutGapsThroughLeapAndCorrectedYears)
{
    // Day by day the lunisolar date advances by one, or starts a month of
    // 29 or 30 days that is the next month or the leap month of the last;
    // the rokuyo follows its rule throughout.
    // 1851, 1965, 2147 and 2185 hold a month with two principal terms that the
    // fixed corrections do not cover; there the months still run on, but the
    // numbering skips or repeats one of them (see YearsWhoseNumberingSkipsAMonth).
    const std::vector<int> skipping = {1851, 1965, 2147, 2185};
    for (int year : {2012, 2017, 2020, 2023, 2033, 2034, 1851, 1965, 2147, 2185}) {
        const bool numberedInTurn = std::find(skipping.begin(), skipping.end(), year) == skipping.end();
        const long first = ModifiedJulianDate(year, 1, 1), last = ModifiedJulianDate(year, 12, 31);
        TLunar prev = LunarOf(year, 1, 1);
        for (long mjd = first + 1; mjd <= last; ++mjd) {
            const TCivilDate c = CivilFromMjd(mjd);
            const TLunar r = LunarOf(c.Year, c.Month, c.Day);
            const std::string date = DateText(c);
            if (r.Day != 1) {
                ASSERT_EQ(r.Month, prev.Month) << date;
                ASSERT_EQ(r.Day, prev.Day + 1) << date;
            } else {
                ASSERT_TRUE(prev.Day == 29 || prev.Day == 30) << date;
                const int next = std::abs(prev.Month) % 12 + 1;
                if (numberedInTurn) {
                    ASSERT_TRUE(r.Month == next || (prev.Month > 0 && r.Month == -prev.Month))
                        << date << " " << r.Month;
                }
            }
            ASSERT_EQ(r.Rokuyo, ((std::abs(r.Month) - 1) % 6 + r.Day - 1) % 6) << date;
            prev = r;
        }
    }
}

TEST(RokuyoDll, KeptYearsGiveWhatACallerAskingDayByDayGets)
{
    // Dates of many years asked in a shuffled order, so that kept years are
    // reused, pushed out and rebuilt, and consecutive calls cross year ends.
    // Each answer must equal what the library without its stored years gives
    // when asked day by day, whatever was asked before.
    std::vector<long> days;
    for (int year = 1890; year <= 2110; ++year) {
        for (const auto &md : {std::pair{1, 1}, std::pair{1, 31}, std::pair{2, 15}, std::pair{6, 30}, std::pair{11, 20},
                               std::pair{12, 31}})
            days.push_back(ModifiedJulianDate(year, md.first, md.second));
    }
    std::map<long, hoshimi::TLunisolarDate> expected;
    TDayByDay dayByDay;
    dayByDay.Ask(1889, 12, 31);
    for (long mjd = ModifiedJulianDate(1890, 1, 1); mjd <= ModifiedJulianDate(2110, 12, 31); ++mjd) {
        const TCivilDate c = CivilFromMjd(mjd);
        expected[mjd] = dayByDay.Ask(c.Year, c.Month, c.Day);
    }
    std::mt19937 random(23);
    std::shuffle(days.begin(), days.end(), random);

    hoshimi::ForgetLunisolarYears();
    for (long mjd : days) {
        const TCivilDate c = CivilFromMjd(mjd);
        const TLunar kept = LunarOf(c.Year, c.Month, c.Day);
        ASSERT_EQ(kept.Month, expected[mjd].Month) << DateText(c);
        ASSERT_EQ(kept.Day, expected[mjd].Day) << DateText(c);
        ASSERT_EQ(kept.Rokuyo, expected[mjd].Rokuyo) << DateText(c);
    }
}

TEST(RokuyoDll, StoredYearsAreWhatTheLibraryComputes)
{
    // The stored tables stand in for ComputeLunisolarYear; every entry
    // counts, the unused ones too. Outside the stored years nothing is stored
    // and the tables handed in stay as they were.
    for (int64_t year = hoshimi::FirstStoredYear - 2; year <= hoshimi::LastStoredYear + 2; ++year) {
        const hoshimi::TLunisolarYear computed = hoshimi::ComputeLunisolarYear(year);
        hoshimi::TLunisolarYear stored;
        std::fill(std::begin(stored.NewMoons), std::end(stored.NewMoons), 987654);
        std::fill(std::begin(stored.MonthNumbers), std::end(stored.MonthNumbers), -77);
        const bool inside = year >= hoshimi::FirstStoredYear && year <= hoshimi::LastStoredYear;
        ASSERT_EQ(hoshimi::StoredLunisolarYear(year, stored), inside) << year;
        if (!inside) {
            EXPECT_EQ(stored.NewMoons[0], 987654) << year;
            continue;
        }
        ASSERT_TRUE(std::equal(std::begin(computed.NewMoons), std::end(computed.NewMoons), std::begin(stored.NewMoons)))
            << year;
        ASSERT_TRUE(std::equal(std::begin(computed.MonthNumbers), std::end(computed.MonthNumbers),
                               std::begin(stored.MonthNumbers)))
            << year;
    }
}
