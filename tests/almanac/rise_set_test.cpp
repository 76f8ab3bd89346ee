// Rise, set and transit of the Sun and the Moon; the Moon's age.
#include "hoshimi.h"
#include "hoshimi_internal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>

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

struct TPlace {
    double Lat, Lon, Height;
    int Year, Month, Day;
};

void SetPlace(const TPlace &p)
{
    int solarMonth;
    SetdataDll(p.Lat, p.Lon, p.Height, p.Year, p.Month, p.Day, &solarMonth);
}

void SetPlace(double lat, double lon, double height, int y, int m, int d)
{
    SetPlace({lat, lon, height, y, m, d});
}

// An independent check of the event times, written from the Astronomical
// Almanac's low-precision formulas for the Sun (good to 0.01° in 1950-2050)
// and for the Moon (0.3° in longitude, 0.2° in latitude), with Greenwich mean
// sidereal time 18.697374558 h + 24.06570982441908 h a day from J2000.0. It
// shares no code and no series with the library.
constexpr double kRad = std::numbers::pi / 180;

struct TRaDec {
    double Ra, Dec, Parallax; // degrees
};

TRaDec Equatorial(double lambda, double beta, double n, double parallax)
{
    const double eps = (23.439 - 0.0000004 * n) * kRad, l = lambda * kRad, b = beta * kRad;
    const double x = std::cos(b) * std::cos(l);
    const double y = std::cos(eps) * std::cos(b) * std::sin(l) - std::sin(eps) * std::sin(b);
    const double z = std::sin(eps) * std::cos(b) * std::sin(l) + std::cos(eps) * std::sin(b);
    return {std::atan2(y, x) / kRad, std::asin(z) / kRad, parallax};
}

// n: days from J2000.0 (UT stands in for TT; ΔT moves the Moon by 0.01°).
TRaDec LowPrecisionSun(double n)
{
    const double g = (357.528 + 0.9856003 * n) * kRad;
    return Equatorial(280.460 + 0.9856474 * n + 1.915 * std::sin(g) + 0.020 * std::sin(2 * g), 0, n, 0);
}

TRaDec LowPrecisionMoon(double n)
{
    const double T = n / 36525;
    const auto s = [T](double a, double b) { return std::sin((a + b * T) * kRad); };
    const auto c = [T](double a, double b) { return std::cos((a + b * T) * kRad); };
    const double lambda = 218.32 + 481267.881 * T + 6.29 * s(135.0, 477198.87) - 1.27 * s(259.3, -413335.36) +
                          0.66 * s(235.7, 890534.22) + 0.21 * s(269.9, 954397.74) - 0.19 * s(357.5, 35999.05) -
                          0.11 * s(186.5, 966404.03);
    const double beta =
        5.13 * s(93.3, 483202.02) + 0.28 * s(228.2, 960400.89) - 0.28 * s(318.3, 6003.15) - 0.17 * s(217.6, -407332.21);
    const double parallax = 0.9508 + 0.0518 * c(135.0, 477198.87) + 0.0095 * c(259.3, -413335.36) +
                            0.0078 * c(235.7, 890534.22) + 0.0028 * c(269.9, 954397.74);
    return Equatorial(lambda, beta, n, parallax);
}

struct TLowPrecisionEvent {
    double Hour, Azimuth, Altitude;
};

// side: -1 rise, +1 set, 0 transit. h0 is the altitude of the event before
// the body's parallax is added. Iterates on the hour angle from startHour
// (JST), so it settles on the same passage as a search started there.
TLowPrecisionEvent LowPrecisionEvent(bool moon, const TPlace &p, int side, double h0, double startHour)
{
    using namespace std::chrono;
    const double n0 =
        static_cast<double>((sys_days{year{p.Year} / p.Month / p.Day} - sys_days{2000y / 1 / 1}).count()) - 0.5 -
        9.0 / 24;
    const double phi = p.Lat * kRad;
    double t = startHour / 24, hourAngle = 0;
    TRaDec b{};
    for (int i = 0; i < 20; ++i) {
        b = moon ? LowPrecisionMoon(n0 + t) : LowPrecisionSun(n0 + t);
        const double delta = b.Dec * kRad, h = (h0 + b.Parallax) * kRad;
        if (side != 0) {
            hourAngle = side *
                        std::acos((std::sin(h) - std::sin(phi) * std::sin(delta)) / (std::cos(phi) * std::cos(delta))) /
                        kRad;
        }
        const double gmst = (18.697374558 + 24.06570982441908 * (n0 + t)) * 15;
        const double step = std::remainder(hourAngle - (gmst + p.Lon - b.Ra), 360.0);
        t += step / (moon ? 347.8 : 360.9856); // hour-angle degrees a day
        if (std::fabs(step) < 1e-6)
            break;
    }
    const double H = hourAngle * kRad, delta = b.Dec * kRad;
    const double azimuth = std::atan2(-std::sin(H) * std::cos(delta),
                                      std::sin(delta) * std::cos(phi) - std::cos(H) * std::cos(delta) * std::sin(phi));
    const double altitude = std::asin(std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(H));
    return {t * 24, std::remainder(azimuth / kRad - 180, 360.0) + 180, altitude / kRad};
}

} // namespace

TEST(SunAndMoonDll, EventsAtTwoPlaces)
{
    // Hour and Angle are this library's own output for these places and
    // dates, kept at full precision to catch an unintended change; what says
    // they are right is the independent check below. Hours are JST; the angle
    // is the azimuth (from north through east) of a rise or set and the
    // altitude at a transit. NAN: no recorded azimuth.
    const TPlace midsummer{35, 139, 0, 2024, 6, 21}, midwinter{43, 141.3, 100, 2024, 12, 22};
    struct {
        bool IsMoon;
        TPlace Place;
        int Kind;
        double Hour, Angle;
    } const cases[] = {
        {false, midsummer, 1, 4.50553, 60.2719},
        {false, midsummer, 2, 19.02174, 299.7272},
        {false, midsummer, 3, 11.76364, 78.4360},
        {false, midsummer, 4, 3.87677, 54.5563},
        {false, midsummer, 5, 19.65049, 305.4425},
        {false, midwinter, 1, 7.01273, 121.6061},
        {false, midwinter, 2, 16.10064, NAN},
        {false, midwinter, 3, 11.55637, 23.5724},
        {true, midsummer, 1, 18.64746, 125.1878},
        {true, midsummer, 2, 3.14566, 236.2524},
        // Moonrise + 6 h passes midnight, so the transit search starts at 1 h
        // and settles on the previous evening's passage.
        {true, midsummer, 3, -1.61365, 28.6244},
    };
    for (const auto &c : cases) {
        SetPlace(c.Place);
        if (c.IsMoon && c.Kind == 3)
            Moon(1);
        const TEvent e = c.IsMoon ? Moon(c.Kind) : Sun(c.Kind);
        const char *body = c.IsMoon ? "moon" : "sun";
        EXPECT_NEAR(e.Hour, c.Hour, 5e-6) << body << ' ' << c.Place.Lat << " kind " << c.Kind;
        if (!std::isnan(c.Angle)) {
            EXPECT_NEAR(e.Angle, c.Angle, 5e-5) << body << ' ' << c.Place.Lat << " kind " << c.Kind;
        }

        // Event altitudes: the Sun's centre at −0.833° (refraction 34′ and
        // semi-diameter 16′; the library's 35′08″ moves its times by under
        // 10 s here), dawn and dusk at −7°21′40″, the Moon's centre at −35′08″
        // plus its parallax; all lowered by the dip of the horizon, 2.12′√m.
        const int side = c.Kind == 3 ? 0 : (c.Kind == 1 || c.Kind == 4) ? -1 : 1;
        const double dip = 0.0353333 * std::sqrt(c.Place.Height);
        const double h0 = (c.IsMoon ? -0.5856 : c.Kind >= 4 ? -7.3611 : -0.833) - dip;
        const double start = c.IsMoon ? (side == 0 ? 1.0 : 12.0) : side == 0 ? 12.0 : side < 0 ? 3.5 : 20.5;
        const TLowPrecisionEvent x = LowPrecisionEvent(c.IsMoon, c.Place, side, h0, start);
        // The formulas' own error bounds, with room: for the Sun 0.01° is a
        // few seconds; the Moon's 0.3° is over a minute and 0.3° of azimuth.
        const double minutes = c.IsMoon ? 3 : 1, degrees = c.IsMoon ? 0.5 : 0.1;
        EXPECT_NEAR(e.Hour, x.Hour, minutes / 60) << body << ' ' << c.Place.Lat << " kind " << c.Kind;
        EXPECT_NEAR(e.Angle, side == 0 ? x.Altitude : x.Azimuth, side == 0 ? degrees / 2 : degrees)
            << body << ' ' << c.Place.Lat << " kind " << c.Kind;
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

TEST(MoonDll, TransitStartsFromTheKeptMoonrise)
{
    SetPlace(35, 139, 0, 2024, 6, 21);
    Moon(1);
    Moon(3);
    EXPECT_EQ(hoshimi::LastMoonriseHour, 1.0) << "moonrise + 6 h passes midnight";
    // A second transit call starts six hours later again.
    Moon(3);
    EXPECT_EQ(hoshimi::LastMoonriseHour, 7.0);

    TEvent untouched;
    MoonDll(4, &untouched.Hour, &untouched.Angle);
    EXPECT_EQ(untouched.Hour, -1000);
}

// Phase instants from the published tables of the Moon's phases, in JST:
// new moon 2024-06-06 21:38, first quarter 2024-06-14 14:18, full moon
// 2024-06-22 10:08, new moon 2024-07-06 07:57.
TEST(MoonageDll, AgeAndPhaseMarkers)
{
    SetPlace(35, 139, 0, 2024, 6, 21);
    double age = 0, phase = 0;
    // 14 d 2.4 h and 14 d 14.4 h after the new moon, to a tenth of a day.
    MoonageDll(0.0, &age, &phase);
    EXPECT_NEAR(age, 14.1, 1e-9);
    EXPECT_EQ(phase, 88.8) << "the full moon falls on the next day";
    MoonageDll(12.0, &age, &phase);
    EXPECT_NEAR(age, 14.6, 1e-9);

    SetPlace(35, 139, 0, 2024, 6, 22);
    MoonageDll(12.0, &age, &phase);
    EXPECT_NEAR(phase, 10.13, 0.1);
    SetPlace(35, 139, 0, 2024, 7, 6);
    MoonageDll(12.0, &age, &phase);
    EXPECT_LT(age, 0.5);
    EXPECT_NEAR(phase, 7.95, 0.1);
    // A quarter moon is neither.
    SetPlace(35, 139, 0, 2024, 6, 14);
    MoonageDll(12.0, &age, &phase);
    EXPECT_EQ(phase, 80.0);
}
