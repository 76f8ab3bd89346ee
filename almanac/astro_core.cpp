// Angles, day counts and the truncated Sun and Moon series every other
// computation of the almanac rests on.
#include "hoshimi_internal.h"

#include <cmath>
#include <cstddef>

namespace hoshimi {

TAlmanacState State;

double SunLongitude = 0, SunQ = 0, SunRadius = 0;
double MoonCorrA = 0, MoonLongitude = 0, MoonCorrB = 0, MoonLatitude = 0, MoonParallax = 0;

double SinDeg(double x)
{
    return std::sin(x * DegToRad);
}
double CosDeg(double x)
{
    return std::cos(x * DegToRad);
}
double TanDeg(double x)
{
    return std::tan(x * DegToRad);
}

double TruncToInt(double x)
{
    // Saturate instead of overflowing: absurd dates reach here with values
    // far outside 32 bits, and NaN must not become undefined behaviour.
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return 2147483647.0;
    if (x <= -2147483648.0)
        return -2147483648.0;
    return static_cast<double>(static_cast<int32_t>(x));
}

double Normalize360(double x)
{
    // Stepping by 360 is exact for every |x| below 2^55 (360 is a multiple of
    // the spacing of doubles there), so fmod, which is always exact, gives the
    // same bits as the stepwise loop would, without its cost for large or
    // infinite arguments. An input of exactly 360 stays 360.
    if (x > 360)
        return std::fmod(x, 360.0);
    if (x < 0) {
        double r = std::fmod(x, 360.0); // in (-360, 0]
        // A multiple of 360 comes out as -0; the loop ends on +0.
        return r < 0 ? r + 360.0 : 0.0;
    }
    return x;
}

int64_t FloorMod(int64_t a, int64_t m)
{
    int64_t r = a % m;
    return r < 0 ? r + m : r;
}

TDayCounts DayCountsOf(int64_t year, int64_t month, int64_t day)
{
    // Every fourth year from 1900 is a leap year: Gregorian from 1900-03-01
    // to 2100-02-28, carried on by the same rule outside that range.
    const double Y = static_cast<double>(year), M = static_cast<double>(month), Dm = static_cast<double>(day);
    const double h = (Y - 1900) * 0.25;
    const double a = std::floor(h);
    const double b = std::floor(h * 1461);
    const double c = std::floor((M + 7) * 0.1);
    const double e = std::floor(1 - (h - a));
    const double f = std::floor((M + 4.4) * 0.44);
    TDayCounts r;
    r.D = M * 31 + (c - 1) * e + b + Dm - f * c - 0.375 - 27424;

    // Months counted from March, so that February ends the year.
    int64_t y = year, m = month;
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    const double yd = static_cast<double>(y) - 1900;
    const double md = static_cast<double>(m);
    const double g = std::floor((md * 3 + 3) * 0.2);
    const double k = std::floor(yd * 0.25);
    r.D1900 = yd * 365 + md * 30 + k + g + Dm - 33.5 - 0.375;
    return r;
}

double CalcDayCounts(int64_t year, int64_t month, int64_t day)
{
    const TDayCounts r = DayCountsOf(year, month, day);
    State.YearValue = static_cast<double>(year);
    State.MonthValue = static_cast<double>(month);
    State.DayValue = static_cast<double>(day);
    State.DayCount1900 = r.D1900;
    return r.D;
}

int64_t ModifiedJulianDay(double d)
{
    // Day counts sit at .625 past the MJD, so flooring gives the MJD for
    // dates on both sides of 1858-11-17.
    const double v = std::floor(d + 42413);
    if (std::isnan(v))
        return 0;
    if (v > 9.0e15)
        return static_cast<int64_t>(9.0e15);
    if (v < -9.0e15)
        return static_cast<int64_t>(-9.0e15);
    return static_cast<int64_t>(v);
}

double TimeArgument(double t)
{
    // Delta T in years: about 45 s in 1975, growing by a second a year.
    return t + (0.0317 * t + 1.43) * 0.000001;
}

namespace {

struct TTerm {
    double Coefficient;
    double Phase; // degrees
    double Rate;  // degrees per Julian year
};

template <std::size_t N> double SumSines(double sum, const TTerm (&terms)[N], double T, std::size_t first = 0)
{
    for (std::size_t i = first; i < N; ++i)
        sum += terms[i].Coefficient * SinDeg(terms[i].Phase + terms[i].Rate * T);
    return sum;
}

// Term 1 of the Sun's longitude has a time-dependent coefficient and is
// added separately; the table starts at term 2.
const TTerm SunLongitudeTerms[] = {
    {0.02, 353.06, 719.981},  {-0.0048, 248.64, -19.341}, {0.002, 285, 329.64},    {0.0018, 334.2, -4452.67},
    {0.0018, 293.7, -0.2},    {0.0015, 242.4, 450.37},    {0.0013, 211.1, 225.18}, {0.0008, 208, 659.29},
    {0.0007, 53.5, 90.38},    {0.0007, 12.1, -30.35},     {0.0006, 239.1, 337.18}, {0.0005, 10.1, -1.5},
    {0.0005, 99.1, -22.81},   {0.0004, 264.8, 315.56},    {0.0004, 233.8, 299.3},  {-0.0004, 198.1, 720.02},
    {0.0003, 349.6, 1079.97}, {0.0003, 241.2, -44.43},
};

const TTerm MoonCorrATerms[] = {
    {0.004, 93.8, -1.33},
    {0.002, 248.6, -19.34},
    {0.0006, 66, 0.2},
    {0.0006, 249, -19.3},
};

// Term 1 carries MoonCorrA in its argument and is added separately.
const TTerm MoonLongitudeTerms[] = {
    {6.2887, 338.915, 4771.9886}, {1.274, 107.248, -4133.3536}, {0.6583, 51.668, 8905.3422},
    {0.2136, 317.831, 9543.9773}, {0.1856, 176.531, 359.9905},  {0.1143, 292.463, 9664.0404},
    {0.0588, 86.16, 638.635},     {0.0572, 103.78, -3773.363},  {0.0533, 30.58, 13677.331},
    {0.0459, 124.86, -8545.352},  {0.041, 342.38, 4411.998},    {0.0348, 25.83, 4452.671},
    {0.0305, 155.45, 5131.979},   {0.0153, 240.79, 758.698},    {0.0125, 271.38, 14436.029},
    {0.011, 226.45, -4892.052},   {0.0107, 55.58, -13038.696},  {0.01, 296.75, 14315.966},
    {0.0085, 34.5, -8266.71},     {0.0079, 290.7, -4493.34},    {0.0068, 228.2, 9265.33},
    {0.0052, 133.1, 319.32},      {0.005, 202.4, 4812.66},      {0.0048, 68.6, -19.34},
    {0.004, 34.1, 13317.34},      {0.004, 9.5, 18449.32},       {0.004, 93.8, -1.33},
    {0.0039, 103.3, 17810.68},    {0.0037, 65.1, 5410.62},      {0.0027, 321.3, 9183.99},
    {0.0026, 174.8, -13797.39},   {0.0024, 82.7, 998.63},       {0.0024, 4.7, 9224.66},
    {0.0022, 121.4, -8185.36},    {0.0021, 134.4, 9903.97},     {0.0021, 173.1, 719.98},
    {0.0021, 100.3, -3413.37},    {0.002, 248.6, -19.34},       {0.0018, 98.1, 4013.29},
    {0.0016, 344.1, 18569.38},    {0.0012, 52.1, -12678.71},    {0.0011, 250.3, 19208.02},
    {0.0009, 81, -8586},          {0.0008, 207, 14037.3},       {0.0008, 31, -7906.7},
    {0.0007, 346, 4052},          {0.0007, 294, -4853.3},       {0.0007, 90, 278.6},
    {0.0006, 237, 1118.7},        {0.0005, 82, 22582.7},        {0.0005, 276, 19088},
    {0.0005, 73, -17450.7},       {0.0005, 112, 5091.3},        {0.0004, 116, -398.7},
    {0.0004, 25, -120.1},         {0.0004, 181, 9584.7},        {0.0004, 18, 720},
    {0.0003, 60, -3814},          {0.0003, 13, -3494.7},        {0.0003, 13, 18089.3},
    {0.0003, 152, 5492},          {0.0003, 317, -40.7},         {0.0003, 348, 23221.3},
};

const TTerm MoonCorrBTerms[] = {
    {0.0267, 68.64, -19.341}, {0.0043, 342, -19.36}, {0.004, 93.8, -1.33},
    {0.0026, 248.6, -19.34},  {0.0005, 358, -19.4},
};

// Term 1 carries MoonCorrB in its argument and is added separately.
const TTerm MoonLatitudeTerms[] = {
    {5.1282, 236.231, 4832.0202}, {0.2806, 215.147, 9604.0088}, {0.2777, 77.316, 60.0316},  {0.1732, 4.563, -4073.322},
    {0.0554, 308.98, 8965.374},   {0.0463, 343.48, 698.667},    {0.0326, 287.9, 13737.362}, {0.0172, 194.06, 14375.997},
    {0.0093, 25.6, -8845.31},     {0.0088, 98.4, -4711.96},     {0.0082, 1.1, -3713.33},    {0.0043, 322.4, 5470.66},
    {0.0042, 266.8, 18509.35},    {0.0034, 188, -4433.31},      {0.0025, 312.5, 8605.38},   {0.0022, 291.4, 13377.37},
    {0.0021, 340, 1058.66},       {0.0019, 218.6, 9244.02},     {0.0018, 291.8, -8206.68},  {0.0018, 52.8, 5192.01},
    {0.0017, 168.7, 14496.06},    {0.0016, 73.8, 420.02},       {0.0015, 262.1, 9284.69},   {0.0015, 31.7, 9964},
    {0.0014, 260.8, -299.96},     {0.0013, 239.7, 4472.03},     {0.0013, 30.4, 379.35},     {0.0012, 304.9, 4812.68},
    {0.0012, 12.4, -4851.36},     {0.0011, 173, 19147.99},      {0.001, 312.9, -12978.66},  {0.0008, 1, 17870.7},
    {0.0008, 190, 9724.1},        {0.0007, 22, 13098.7},        {0.0006, 117, 5590.7},      {0.0006, 47, -13617.3},
    {0.0005, 22, -8485.3},        {0.0005, 150, 4193.4},        {0.0004, 119, -9483.9},     {0.0004, 246, 23281.3},
    {0.0004, 301, 10242.6},       {0.0004, 126, 9325.4},        {0.0004, 104, 14097.4},     {0.0003, 340, 22642.7},
    {0.0003, 270, 18149.4},       {0.0003, 358, -3353.3},       {0.0003, 148, 19268},
};

const TTerm MoonParallaxTerms[] = {
    {0.0518, 338.92, 4771.989}, {0.0095, 287.2, -4133.35}, {0.0078, 51.7, 8905.34}, {0.0028, 317.8, 9543.98},
    {0.0009, 31, 13677.3},      {0.0005, 305, -8545.4},    {0.0004, 284, -3773.4},  {0.0003, 342, 4412},
};

} // namespace

// Apparent ecliptic longitude of the Sun, truncated series in Julian years
// from 1975 January 0.0. The mean longitude is normalised before the periodic
// terms are added, so the sum can end slightly outside 0..360.
double SunLongitudeAt(double T)
{
    double l = Normalize360(279.0358 + 360.00769 * T);
    l += (1.9159 - 0.00005 * T) * SinDeg(356.531 + 359.991 * T);
    SunLongitude = SumSines(l, SunLongitudeTerms, T);
    return SunLongitude;
}

void SunPosition(double T)
{
    SunLongitudeAt(T);
    double q = (0.0000002 * T - 0.007261) * CosDeg(356.53 + 359.991 * T) + 0.00003;
    q -= 0.000091 * CosDeg(353.1 + 719.98 * T);
    q += 0.000013 * CosDeg(205.8 + 4452.67 * T);
    q += 0.000007 * CosDeg(62 + 450.4 * T);
    q += 0.000007 * CosDeg(105 + 329.6 * T);
    SunQ = q;
    SunRadius = std::exp(q);
}

double MoonLongitudeAt(double T)
{
    MoonCorrA = SumSines(0.0, MoonCorrATerms, T);
    double l = Normalize360(124.8754 + 4812.67881 * T);
    const TTerm &l1 = MoonLongitudeTerms[0];
    l += l1.Coefficient * SinDeg(l1.Phase + l1.Rate * T + MoonCorrA);
    MoonLongitude = SumSines(l, MoonLongitudeTerms, T, 1);
    return MoonLongitude;
}

void MoonPosition(double T)
{
    MoonLongitudeAt(T);

    MoonCorrB = SumSines(0.0, MoonCorrBTerms, T);

    const TTerm &b1 = MoonLatitudeTerms[0];
    double b = 0.0 + b1.Coefficient * SinDeg(b1.Phase + b1.Rate * T + MoonCorrB);
    MoonLatitude = SumSines(b, MoonLatitudeTerms, T, 1);

    double p = 0.9507;
    for (const TTerm &t : MoonParallaxTerms)
        p += t.Coefficient * CosDeg(t.Phase + t.Rate * T);
    MoonParallax = p;
}

int SolarMonthOfLongitude(double l)
{
    // Each month opens at one of the twelve 節 terms; 立春 at 315 degrees opens month 1.
    if (l >= 315 && l < 345)
        return 1;
    if (l >= 345 || l < 15)
        return 2;
    if (l < 45)
        return 3;
    if (l < 75)
        return 4;
    if (l < 105)
        return 5;
    if (l < 135)
        return 6;
    if (l < 165)
        return 7;
    if (l < 195)
        return 8;
    if (l < 225)
        return 9;
    if (l < 255)
        return 10;
    if (l < 285)
        return 11;
    return 12;
}

double EndOfDayLongitude(double d)
{
    // No delta T here: the month boundary is taken from the plain time argument.
    return Normalize360(SunLongitudeAt((d + 1) / 365.25));
}

} // namespace hoshimi
