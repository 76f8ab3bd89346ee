// Angles, day counts and the Sun and Moon series.
#include "almanac_test_support.h"
#include "hoshimi.h"
#include "hoshimi_internal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace hoshimi;
using namespace almanac_test;

namespace {

// The definition: step by 360 until the value lies in range.
double StepwiseNormalize360(double x)
{
    // The outer test is > but the loop's is >=, so exactly 360 is left alone while 720 steps down
    // to 0.
    if (x > 360) {
        while (x >= 360)
            x -= 360;
    } else {
        while (x < 0)
            x += 360;
    }
    return x;
}

// Comparing with == would accept -0 for +0; comparing the bits tells them apart, along with
// differences in the last digit.
bool SameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

TEST(Normalize360, KeepsExactly360AndWrapsTheRest)
{
    EXPECT_EQ(Normalize360(360), 360);
    EXPECT_EQ(Normalize360(720), 0);
    EXPECT_EQ(Normalize360(-0.5), 359.5);
    EXPECT_EQ(Normalize360(365.5), 5.5);
    EXPECT_EQ(Normalize360(0), 0);
    EXPECT_FALSE(std::signbit(Normalize360(-360))) << "stepping up from -360 ends on +0";
    EXPECT_EQ(Normalize360(-1e-20), 360) << "the last step rounds onto 360";
}

TEST(Normalize360, MatchesTheStepwiseDefinitionBitForBit)
{
    // Values the series produce (up to some 10^6 degrees), multiples of 360
    // with their neighbours, and tiny negatives whose last step rounds.
    for (double base : {0.0, 360.0, 720.0, 3600.0, 123456.789, 1.0e6, 3.6e6 + 0.1}) {
        for (double scale : {1.0, -1.0}) {
            for (int i = -300; i <= 300; ++i) {
                // The offsets reach 111 degrees to either side of the base in steps of 0.37; the
                // 1e-13 term stirs the low bits so that rounding is tested too.
                const double x = scale * (base + i * 0.37 + i * 1e-13);
                ASSERT_TRUE(SameBits(Normalize360(x), StepwiseNormalize360(x))) << x;
            }
            // All the bases are far smaller than 1e9, so the two calls give the next double above
            // and the next below.
            for (double x : {scale * base, std::nextafter(scale * base, 1e9), std::nextafter(scale * base, -1e9)})
                ASSERT_TRUE(SameBits(Normalize360(x), StepwiseNormalize360(x))) << x;
        }
    }
    // -5e-324 is the negative double closest to zero, and the last two values are the direct
    // neighbours of 360.
    for (double x : {-1e-300, -5e-324, -1e-17, 359.99999999999994, 360.00000000000006})
        EXPECT_TRUE(SameBits(Normalize360(x), StepwiseNormalize360(x))) << x;
}

// The stepwise definition cannot serve here: taking 360 from 1e300 changes nothing, so its loop
// would never end. Only the range is checked, and NaN is expected where no angle exists.
TEST(Normalize360, AbsurdArgumentsReturnAtOnce)
{
    const double huge = Normalize360(1e300);
    EXPECT_TRUE(huge >= 0 && huge < 360);
    EXPECT_TRUE(std::isnan(Normalize360(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(Normalize360(std::numeric_limits<double>::quiet_NaN())));
}

// Converting a double outside the range of int is undefined in C++, so the results at both limits
// and for NaN are pinned down here.
TEST(TruncToInt, TruncatesTowardZeroAndSaturates)
{
    EXPECT_EQ(TruncToInt(2.7), 2);
    EXPECT_EQ(TruncToInt(-2.7), -2);
    EXPECT_FALSE(std::signbit(TruncToInt(-0.5))) << "an integer has no negative zero";
    EXPECT_EQ(TruncToInt(-17.375), -17);
    EXPECT_EQ(TruncToInt(1e12), 2147483647.0);
    EXPECT_EQ(TruncToInt(-1e12), -2147483648.0);
    EXPECT_EQ(TruncToInt(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(DayCounts, KnownDates)
{
    const TDayCounts y2000 = DayCountsOf(2000, 1, 1);
    EXPECT_EQ(y2000.D, 9131.625);
    EXPECT_EQ(y2000.D1900, 36524.125);
    EXPECT_EQ(DayCountsOf(1974, 12, 14).D, -17.375);
    EXPECT_EQ(DayCountsOf(1974, 12, 31).D, -0.375) << "0 h JST is 15 h UT of the day before";
}

// Between these dates every fourth year is a leap year, 2000 included. The days missing from
// February 1900 and 2100 lie just outside.
TEST(DayCounts, AgreeWithTheGregorianCalendarFrom1900To2100)
{
    // Every day from 1900-03-01 to 2100-02-28: the count plus 42413 is the
    // MJD, and the two counts stay a fixed distance apart.
    for (long mjd = ModifiedJulianDate(1900, 3, 1); mjd <= ModifiedJulianDate(2100, 2, 28); ++mjd) {
        const TCivilDate c = CivilFromMjd(mjd);
        const TDayCounts d = DayCountsOf(c.Year, c.Month, c.Day);
        // Exact comparison works because eighths are exact in binary. For 2000-01-01 the MJD is
        // 51544, and 51544.625 - 42413 gives 9131.625.
        ASSERT_EQ(d.D + 42413, mjd + 0.625) << c.Year << "-" << c.Month << "-" << c.Day;
        ASSERT_EQ(d.D1900 - d.D, 27392.5) << c.Year << "-" << c.Month << "-" << c.Day;
    }
}

TEST(DayCounts, CalcDayCountsKeepsTheSecondCountInTheState)
{
    // Cleared first, so that a value left by an earlier call cannot pass the check below.
    State.DayCount1900 = 0;
    EXPECT_EQ(CalcDayCounts(2000, 1, 1), 9131.625);
    EXPECT_EQ(State.DayCount1900, 36524.125);
}

TEST(TimeArgument, AddsDeltaT)
{
    EXPECT_DOUBLE_EQ(TimeArgument(0), 1.43e-6);
    // At 50 the correction is (1.585 + 1.43) * 1e-6, that is 3.015e-6.
    EXPECT_DOUBLE_EQ(TimeArgument(50), 50 + (0.0317 * 50 + 1.43) * 1e-6);
}

TEST(SunPosition, SeriesValues)
{
    // The results are left in globals, so each call must come before the checks on it. The
    // tolerances are half a unit of the last decimal given.
    SunPosition(0);
    EXPECT_NEAR(SunLongitude, 278.915048, 5e-7);
    EXPECT_NEAR(SunQ, -0.00731826, 5e-9);
    EXPECT_NEAR(SunRadius, 0.992708, 5e-7);
    SunPosition(25.9);
    EXPECT_NEAR(SunLongitude, 241.982412, 5e-7);
}

TEST(MoonPosition, SeriesValues)
{
    MoonPosition(0);
    EXPECT_NEAR(MoonCorrA, 0.00211707, 5e-9);
    EXPECT_NEAR(MoonLongitude, 124.290202, 5e-7);
    EXPECT_NEAR(MoonCorrB, 0.0250902, 5e-8);
    EXPECT_NEAR(MoonLatitude, -4.233304, 5e-7);
    EXPECT_NEAR(MoonParallax, 1.010192, 5e-7);
    MoonPosition(25.9);
    EXPECT_NEAR(MoonLongitude, 218.604984, 5e-7);
    EXPECT_NEAR(MoonLatitude, 4.759724, 5e-7);
    EXPECT_NEAR(MoonParallax, 0.941087, 5e-7);
    // The mean term is wrapped before the periodic terms are added.
    MoonPosition(47.77);
    EXPECT_NEAR(MoonLongitude, 350.621949, 5e-7);
}

TEST(SetdataDll, WeekdayAndSolarMonth)
{
    struct {
        int Year, Month, Day, Weekday, SolarMonth;
    } const cases[] = {
        {2024, 1, 1, 1, 11},   {2000, 1, 1, 6, 11}, {2024, 2, 10, 6, 1},
        {2024, 2, 4, 0, 1}, // 立春 at about 17 h: the month is taken at the end of the day
        {2024, 2, 3, 6, 12},   {2024, 3, 4, 1, 1},  {2024, 3, 5, 2, 2}, // 啓蟄 opens month 2
        {2024, 12, 31, 2, 11}, {2025, 1, 5, 0, 12},
    };
    for (const auto &c : cases) {
        // A value that is no month, so a call that leaves the output untouched fails.
        int solarMonth = -1;
        EXPECT_EQ(SetdataDll(0, 0, 0, c.Year, c.Month, c.Day, &solarMonth), c.Weekday)
            << c.Year << "-" << c.Month << "-" << c.Day;
        EXPECT_EQ(solarMonth, c.SolarMonth) << c.Year << "-" << c.Month << "-" << c.Day;
    }
}

TEST(SetdataDll, WeekdaysOfEveryDayAgreeWithTheCalendar)
{
    int solarMonth;
    // Every thirteenth day is tried; 13 and 7 share no factor, so the steps pass through all the
    // weekdays.
    for (long mjd = ModifiedJulianDate(1901, 1, 1); mjd <= ModifiedJulianDate(2099, 12, 31); mjd += 13) {
        const TCivilDate c = CivilFromMjd(mjd);
        // Sunday is 0. For 2000-01-01, 51544 + 3 leaves 6 when divided by 7, a Saturday.
        const int weekday = static_cast<int>(((mjd + 3) % 7 + 7) % 7); // MJD 0 was a Wednesday
        ASSERT_EQ(SetdataDll(0, 0, 0, c.Year, c.Month, c.Day, &solarMonth), weekday);
    }
}

TEST(SetdataDll, ConvertsThePlaceToTheTokyoDatum)
{
    int solarMonth;
    // With the place at 0, 0 only the constant terms remain; the second call, latitude first,
    // brings in the factors and the cross terms.
    SetdataDll(0, 0, 0, 2024, 1, 1, &solarMonth);
    EXPECT_DOUBLE_EQ(State.Longitude, -0.010041);
    EXPECT_DOUBLE_EQ(State.Latitude, -0.0046024);
    SetdataDll(35, 139, 12.5, 2024, 1, 1, &solarMonth);
    EXPECT_DOUBLE_EQ(State.Longitude, 35 * 0.000046047 + 139 * 1.000083049 - 0.010041);
    EXPECT_DOUBLE_EQ(State.Latitude, 35 * 1.00010696 - 139 * 0.000017467 - 0.0046024);
    EXPECT_EQ(State.Height, 12.5);
}
