// Rise, set and transit of the Sun and the Moon, and the Moon's age, for the
// set place and date. Times are JST hours from 0 h of the set date.
#include "hoshimi.h"
#include "hoshimi_internal.h"

#include <cmath>

namespace hoshimi {

double EventHour = 0, EventAzimuth = 0, EventAltitude = 0;
double WorkTime = 0;         // days from 0 h JST while searching, hours once settled
double LastMoonriseHour = 0; // start of the Moon's transit search

namespace {

struct TFrame {
    double T; // time argument with delta T
    double Obliquity;
    double Sidereal; // local sidereal time, degrees
};

TFrame FrameAt(double x)
{
    TFrame f;
    f.T = TimeArgument((State.DayCount + x) * YearsPerDay);
    const double t1900 = (State.DayCount1900 + x) * YearsPerDay;
    f.Obliquity = 23.439291 - 0.000130042 * f.T;
    f.Sidereal = Normalize360(x * 360.000273791 + (t1900 * 0.0000000387083 + 360.00768925) * t1900 + State.Longitude +
                              324.69098);
    return f;
}

// Hour angles here stay within a few turns (sidereal time 0..360, right
// ascension -90..360), so the half-turn steps below end after a few rounds;
// the bound only guards against arguments that are not numbers at all.
constexpr int MaxHalfTurns = 16;

double StepDownWhilePositive(double v)
{
    for (int i = 0; i < MaxHalfTurns && v > 0; ++i)
        v -= 180;
    return v;
}

double StepUpWhileNegative(double v)
{
    for (int i = 0; i < MaxHalfTurns && v < 0; ++i)
        v += 180;
    return v;
}

// Hour angle folded onto the nearer meridian passage, -90..90.
double MeridianOffset(double v)
{
    v = StepUpWhileNegative(v);
    v = StepDownWhilePositive(v);
    if (v > 90)
        v -= 180;
    if (v < -90)
        v += 180;
    return v;
}

// Writes the event's hour, azimuth and altitude unless the search did not
// settle; then the previous event's values stay.
bool EventAzimuthAltitude(int n, double delta, double A, double B)
{
    if (n >= 10)
        return false;
    const double phi = State.Latitude;
    const double q = SinDeg(delta) * CosDeg(phi) - CosDeg(B) * CosDeg(delta) * SinDeg(phi);
    double azimuth = std::atan(-(SinDeg(A) * CosDeg(delta)) / q) * RadToDeg;
    if (q < 0)
        azimuth += 180;
    if (azimuth < 0)
        azimuth += 360;
    const double h = std::asin(CosDeg(phi) * CosDeg(delta) * CosDeg(B) + SinDeg(phi) * SinDeg(delta)) * RadToDeg;
    EventAltitude = h + (0.0167 / TanDeg(h + 8.6 / (h + 4.4))) * 0.017453292519943295;
    EventAzimuth = azimuth;
    WorkTime = WorkTime * 24;
    EventHour = WorkTime;
    return true;
}

} // namespace

bool SunEvent(int kind)
{
    static const double StartHours[5] = {3.5, 20.5, 12.0, 3.5, 20.5};
    WorkTime = StartHours[kind - 1] / 24;
    const double tolerance = kind == 3 ? 0.000001 : 0.001;
    const double phi = State.Latitude;
    double d = 0, delta = 0, t0 = 0, H = 0;
    int n = 0;
    do {
        WorkTime = WorkTime + d;
        const TFrame f = FrameAt(WorkTime);
        SunPosition(f.T);
        const double lambda = Normalize360(SunLongitude);
        const double r = SunRadius;

        double alpha = std::atan(CosDeg(f.Obliquity) * TanDeg(lambda)) * RadToDeg;
        delta = std::asin(SinDeg(lambda) * SinDeg(f.Obliquity)) * RadToDeg;
        if (lambda > 180) {
            if (alpha < 0)
                alpha += 360;
            if (alpha < 180)
                alpha += 180;
        }
        if (alpha < 0)
            alpha += 180;

        // Parallax, semi-diameter, dip of the horizon and refraction; dawn and
        // dusk take the Sun 7°21'40" below the horizon instead.
        const double h0 = kind <= 3 ? 0.00244282 / r - 0.2669944 / r - 0.0353333 * std::sqrt(State.Height) - 0.5855555
                                    : 0.00244282 / r - 0.0353333 * std::sqrt(State.Height) - 7.361111;
        t0 = std::acos((SinDeg(h0) - SinDeg(delta) * SinDeg(phi)) / (CosDeg(delta) * CosDeg(phi))) * RadToDeg;
        if (kind == 1 || kind == 4)
            t0 = -t0;

        H = f.Sidereal - alpha;
        if (kind == 1 || kind == 4) {
            H = StepDownWhilePositive(H);
            d = t0 - H;
        } else if (kind == 2 || kind == 5) {
            H = StepUpWhileNegative(H);
            d = t0 - H;
        } else {
            H = MeridianOffset(H);
            d = -H;
        }
        d = d * 0.002777777777777778;
        ++n;
    } while (!(std::fabs(d) <= tolerance) && !(n > 9));
    return EventAzimuthAltitude(n, delta, t0, H);
}

bool MoonEvent(int kind, double startHour)
{
    WorkTime = startHour / 24;
    const double phi = State.Latitude;
    double f = 0, delta = 0, t0 = 0;
    int n = 0;
    do {
        WorkTime = WorkTime + f;
        const TFrame fr = FrameAt(WorkTime);
        MoonPosition(fr.T);
        const double lambda = Normalize360(MoonLongitude);
        const double beta = MoonLatitude;
        const double parallax = MoonParallax;

        const double se = SinDeg(fr.Obliquity), ce = CosDeg(fr.Obliquity);
        const double X = CosDeg(beta) * CosDeg(lambda);
        const double Y = ce * (CosDeg(beta) * SinDeg(lambda)) - se * SinDeg(beta);
        const double Z = se * (CosDeg(beta) * SinDeg(lambda)) + ce * SinDeg(beta);
        double alpha = std::atan(Y / X) * RadToDeg;
        if (X < 0)
            alpha += 180;
        alpha = Normalize360(alpha);
        delta = std::atan(Z / std::sqrt(X * X + Y * Y)) * RadToDeg;

        const double h0 = (parallax - 0.5855555) - 0.0353333 * std::sqrt(State.Height);
        const double w = ((SinDeg(h0) - SinDeg(phi) * SinDeg(delta)) / CosDeg(delta)) / CosDeg(phi);
        if (kind == 1)
            t0 = -std::acos(w) * RadToDeg;
        else if (kind == 2)
            t0 = std::acos(w) * RadToDeg;
        else
            t0 = w;

        const double H = fr.Sidereal - alpha;
        double d;
        if (kind == 1 || kind == 2) {
            d = t0 - H;
            for (int i = 0; i < MaxHalfTurns && d > 180; ++i)
                d -= 360;
            for (int i = 0; i < MaxHalfTurns && d < -180; ++i)
                d += 360;
        } else {
            d = -MeridianOffset(H);
        }
        // The Moon's hour angle advances about 347.8 degrees a day.
        const double g = d * 0.0028752156411730877;
        f = g - std::trunc(g);
        ++n;
    } while (!(std::fabs(f) <= 0.000001) && n < 10);
    return EventAzimuthAltitude(n, delta, t0, t0);
}

double PhaseInstant(double target)
{
    double x = 0.5, d = 0;
    int n = 0;
    do {
        x = x - d;
        const double T = TimeArgument((State.DayCount + x) * YearsPerDay);
        const double lm = Normalize360(MoonLongitudeAt(T));
        const double ls = Normalize360(SunLongitudeAt(T));
        double e = lm - ls;
        if (e >= -90)
            e -= target;
        else
            e += target;
        d = e * DaysPerElongationDegree;
        ++n;
    } while (!(std::fabs(d) <= 0.0001) && n != 10);
    return x;
}

} // namespace hoshimi

using namespace hoshimi;

extern "C" HOSHIMI_API void HOSHIMI_CALL SunDll(int kind, double *hour, double *angle)
{
    if (kind < 1 || kind > 5)
        return;
    SunEvent(kind);
    if (hour)
        *hour = EventHour;
    if (angle)
        *angle = kind == 3 ? EventAltitude : EventAzimuth;
}

extern "C" HOSHIMI_API void HOSHIMI_CALL MoonDll(int kind, double *hour, double *angle)
{
    switch (kind) {
    case 1:
        MoonEvent(1, 12.0);
        // Kept even when the search failed; it is then still in days.
        LastMoonriseHour = WorkTime;
        break;
    case 2:
        MoonEvent(2, 12.0);
        break;
    case 3: {
        double start = LastMoonriseHour + 6;
        if (start > 24)
            start = 1.0;
        LastMoonriseHour = start;
        MoonEvent(3, start);
        break;
    }
    default:
        return;
    }
    if (hour)
        *hour = EventHour;
    if (angle)
        *angle = kind == 3 ? EventAltitude : EventAzimuth;
}

extern "C" HOSHIMI_API void HOSHIMI_CALL MoonageDll(double hour, double *moonAge, double *phaseHour)
{
    const double age = MoonAge(hour, State.DayCount);
    if (moonAge)
        *moonAge = age;
    double p;
    if (age > 28 || age < 0.5) {
        p = PhaseInstant(0) * 24;
    } else if (13.5 < age && age < 16.5) {
        p = PhaseInstant(180) * 24;
    } else {
        if (phaseHour)
            *phaseHour = 80.0; // neither near new nor near full moon
        return;
    }
    if (phaseHour)
        *phaseHour = (0 <= p && p <= 24) ? p : 88.8;
}
