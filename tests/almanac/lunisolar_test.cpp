// Lunisolar date and rokuyo.
#include "almanac_test_support.h"
#include "hoshimi.h"
#include "hoshimi_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

TEST(RokuyoDll, DaysRunOnWithoutGapsThroughLeapAndCorrectedYears)
{
    // Day by day the lunisolar date advances by one, or starts a month of
    // 29 or 30 days that is the next month or the leap month of the last;
    // the rokuyo follows its rule throughout.
    // 1851, 1965, 2147 and 2185 hold a month with two principal terms that the
    // fixed corrections do not cover.
    for (int year : {2012, 2017, 2020, 2023, 2033, 2034, 1851, 1965, 2147, 2185}) {
        const long first = ModifiedJulianDate(year, 1, 1), last = ModifiedJulianDate(year, 12, 31);
        TLunar prev = LunarOf(year, 1, 1);
        for (long mjd = first + 1; mjd <= last; ++mjd) {
            const TCivilDate c = CivilFromMjd(mjd);
            const TLunar r = LunarOf(c.Year, c.Month, c.Day);
            const std::string date =
                std::to_string(c.Year) + "-" + std::to_string(c.Month) + "-" + std::to_string(c.Day);
            if (r.Day != 1) {
                ASSERT_EQ(r.Month, prev.Month) << date;
                ASSERT_EQ(r.Day, prev.Day + 1) << date;
            } else {
                ASSERT_TRUE(prev.Day == 29 || prev.Day == 30) << date;
                const int next = std::abs(prev.Month) % 12 + 1;
                ASSERT_TRUE(r.Month == next || (prev.Month > 0 && r.Month == -prev.Month)) << date << " " << r.Month;
            }
            ASSERT_EQ(r.Rokuyo, ((std::abs(r.Month) - 1) % 6 + r.Day - 1) % 6) << date;
            prev = r;
        }
    }
}

TEST(RokuyoDll, KeptYearsGiveWhatAFreshBuildGives)
{
    // Dates of many years asked in a shuffled order, so that kept years are
    // reused, pushed out and rebuilt, and consecutive calls cross year ends.
    // Each answer must equal the look-up in tables built for that year alone
    // from entries that hold rubbish, whatever was asked before.
    std::vector<long> days;
    for (int year = 1890; year <= 2110; ++year) {
        for (const auto &md : {std::pair{1, 1}, std::pair{1, 31}, std::pair{2, 15}, std::pair{6, 30}, std::pair{11, 20},
                               std::pair{12, 31}})
            days.push_back(ModifiedJulianDate(year, md.first, md.second));
    }
    std::mt19937 random(23);
    std::shuffle(days.begin(), days.end(), random);

    hoshimi::ForgetLunisolarYears();
    std::vector<hoshimi::TLunisolarYear> fresh(2111 - 1890);
    for (int year = 1890; year <= 2110; ++year) {
        hoshimi::TLunisolarYear &t = fresh[year - 1890];
        std::fill(std::begin(t.NewMoons), std::end(t.NewMoons), 987654);
        std::fill(std::begin(t.MonthNumbers), std::end(t.MonthNumbers), -77);
        hoshimi::BuildLunisolarYear(year, t);
    }
    for (long mjd : days) {
        const TCivilDate c = CivilFromMjd(mjd);
        const TLunar kept = LunarOf(c.Year, c.Month, c.Day);
        const hoshimi::TLunisolarDate expected =
            hoshimi::LookUpLunisolarDate(fresh[c.Year - 1890], c.Year, c.Month, c.Day);
        const std::string date = std::to_string(c.Year) + "-" + std::to_string(c.Month) + "-" + std::to_string(c.Day);
        ASSERT_EQ(kept.Month, expected.Month) << date;
        ASSERT_EQ(kept.Day, expected.Day) << date;
        ASSERT_EQ(kept.Rokuyo, expected.Rokuyo) << date;
    }
}

TEST(RokuyoDll, StoredYearsAreWhatTheLibraryComputes)
{
    // The stored tables stand in for a build from zeroed tables; every entry
    // counts, the unused ones too. Outside the stored years nothing is stored
    // and the tables handed in stay as they were.
    for (int64_t year = hoshimi::FirstStoredYear - 2; year <= hoshimi::LastStoredYear + 2; ++year) {
        hoshimi::TLunisolarYear built{};
        hoshimi::BuildLunisolarYear(year, built);
        hoshimi::TLunisolarYear stored;
        std::fill(std::begin(stored.NewMoons), std::end(stored.NewMoons), 987654);
        std::fill(std::begin(stored.MonthNumbers), std::end(stored.MonthNumbers), -77);
        const bool inside = year >= hoshimi::FirstStoredYear && year <= hoshimi::LastStoredYear;
        ASSERT_EQ(hoshimi::StoredLunisolarYear(year, stored), inside) << year;
        if (!inside) {
            EXPECT_EQ(stored.NewMoons[0], 987654) << year;
            continue;
        }
        ASSERT_TRUE(std::equal(std::begin(built.NewMoons), std::end(built.NewMoons), std::begin(stored.NewMoons)))
            << year;
        ASSERT_TRUE(
            std::equal(std::begin(built.MonthNumbers), std::end(built.MonthNumbers), std::begin(stored.MonthNumbers)))
            << year;
    }
}
