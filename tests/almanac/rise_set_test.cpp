// Rise, set and transit of the Sun and the Moon; the Moon's age.
#include "hoshimi.h"
#include "hoshimi_internal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TEvent {
    double Hour = -1000, Angle = -1000;
};

TEvent Sun(int kind)
{
    TEvent e;
    SunDll(kind, &e.Hour, &e.Angle);
    return e;
}

TEvent Moon(int kind)
{
    TEvent e;
    MoonDll(kind, &e.Hour, &e.Angle);
    return e;
}

void SetPlace(double lat, double lon, double height, int y, int m, int d)
{
    int solarMonth;
    SetdataDll(lat, lon, height, y, m, d, &solarMonth);
}

}  // namespace

TEST(SunDll, EventsAtTwoPlaces)
{
    struct {
        double Lat, Lon, Height;
        int Year, Month, Day, Kind;
        double Hour, Angle;
    } const cases[] = {
        {35, 139, 0, 2024, 6, 21, 1, 4.50553, 60.2719},   {35, 139, 0, 2024, 6, 21, 2, 19.02174, 299.7272},
        {35, 139, 0, 2024, 6, 21, 3, 11.76364, 78.4360},  {35, 139, 0, 2024, 6, 21, 4, 3.87677, 54.5563},
        {35, 139, 0, 2024, 6, 21, 5, 19.65049, 305.4425}, {43, 141.3, 100, 2024, 12, 22, 1, 7.01273, 121.6061},
        {43, 141.3, 100, 2024, 12, 22, 2, 16.10064, NAN}, {43, 141.3, 100, 2024, 12, 22, 3, 11.55637, 23.5724},
    };
    for (const auto &c : cases) {
        SetPlace(c.Lat, c.Lon, c.Height, c.Year, c.Month, c.Day);
        const TEvent e = Sun(c.Kind);
        EXPECT_NEAR(e.Hour, c.Hour, 5e-6) << c.Lat << " kind " << c.Kind;
        if (!std::isnan(c.Angle)) {
            EXPECT_NEAR(e.Angle, c.Angle, 5e-5) << c.Lat << " kind " << c.Kind;
        }
    }
}

TEST(SunDll, NoSunriseKeepsThePreviousEvent)
{
    // Midsummer at 80° N: the Sun never sets, the sunrise search cannot
    // settle, and the last event found stays in place.
    SetPlace(80, 139, 0, 2024, 6, 21);
    const TEvent transit = Sun(3);
    EXPECT_TRUE(transit.Hour > 10 && transit.Hour < 14);
    const TEvent rise = Sun(1);
    EXPECT_EQ(rise.Hour, transit.Hour);

    TEvent untouched;
    SunDll(0, &untouched.Hour, &untouched.Angle);
    SunDll(6, &untouched.Hour, &untouched.Angle);
    EXPECT_EQ(untouched.Hour, -1000);
    EXPECT_EQ(untouched.Angle, -1000);
}

TEST(MoonDll, RiseSetAndTransitFromTheKeptMoonrise)
{
    SetPlace(35, 139, 0, 2024, 6, 21);
    const TEvent rise = Moon(1);
    EXPECT_NEAR(rise.Hour, 18.64746, 5e-6);
    EXPECT_NEAR(rise.Angle, 125.1878, 5e-5);
    const TEvent set = Moon(2);
    EXPECT_NEAR(set.Hour, 3.14566, 5e-6);
    EXPECT_NEAR(set.Angle, 236.2524, 5e-5);
    // Moonrise + 6 h passes midnight, so the transit search starts at 1 h
    // and settles on the previous evening's passage.
    const TEvent transit = Moon(3);
    EXPECT_NEAR(transit.Hour, -1.61365, 5e-6);
    EXPECT_NEAR(transit.Angle, 28.6244, 5e-5);
    EXPECT_EQ(hoshimi::LastMoonriseHour, 1.0);
    // A second transit call starts six hours later again.
    Moon(3);
    EXPECT_EQ(hoshimi::LastMoonriseHour, 7.0);

    TEvent untouched;
    MoonDll(4, &untouched.Hour, &untouched.Angle);
    EXPECT_EQ(untouched.Hour, -1000);
}

TEST(MoonageDll, AgeAndPhaseMarkers)
{
    SetPlace(35, 139, 0, 2024, 6, 21);
    double age = 0, phase = 0;
    MoonageDll(0.0, &age, &phase);
    EXPECT_NEAR(age, 14.1, 1e-9);
    EXPECT_EQ(phase, 88.8) << "the full moon falls on the next day";
    MoonageDll(12.0, &age, &phase);
    EXPECT_NEAR(age, 14.6, 1e-9);

    // Full moon of 2024-06-22 at 10:08 JST.
    SetPlace(35, 139, 0, 2024, 6, 22);
    MoonageDll(12.0, &age, &phase);
    EXPECT_NEAR(phase, 10.13, 0.1);
    // New moon of 2024-07-06 at 07:57 JST.
    SetPlace(35, 139, 0, 2024, 7, 6);
    MoonageDll(12.0, &age, &phase);
    EXPECT_LT(age, 0.5);
    EXPECT_NEAR(phase, 7.95, 0.1);
    // A quarter moon is neither.
    SetPlace(35, 139, 0, 2024, 6, 14);
    MoonageDll(12.0, &age, &phase);
    EXPECT_EQ(phase, 80.0);
}
