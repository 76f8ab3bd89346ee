// Internal surface of the almanac: the arithmetic behind the nine exports,
// visible to the static core and its tests, hidden in libhoshimi.so.
#ifndef HOSHIMI_INTERNAL_H
#define HOSHIMI_INTERNAL_H

#include <cstdint>

namespace hoshimi {

// The place and date set by SetdataDll. Zero until the first call, which is
// what the exports compute for when called before it.
struct TAlmanacState {
    double Latitude = 0;  // Tokyo datum, degrees north
    double Longitude = 0; // Tokyo datum, degrees east
    double Height = 0;    // metres
    int32_t Year = 0, Month = 0, Day = 0;
    double DayCount = 0;                                // days since 1974-12-31 0 h UT, at 0 h JST of the date
    double DayCount1900 = 0;                            // days since 1899-12-31 12 h UT, at 0 h JST of the date
    double YearValue = 0, MonthValue = 0, DayValue = 0; // last CalcDayCounts arguments
    double SolarLongitude = 0;                          // Sun's longitude at the end of the day, normalised
};
extern TAlmanacState State;

// Result variables of SunPosition and MoonPosition: read right after the call.
extern double SunLongitude, SunQ, SunRadius;
extern double MoonCorrA, MoonLongitude, MoonCorrB, MoonLatitude, MoonParallax;

// 1 / 365.25 as the series expect it: days to Julian years.
constexpr double YearsPerDay = 0.0027378507871321013;
// Days per degree of Moon-Sun elongation (1 / 12.1908).
constexpr double DaysPerElongationDegree = 0.08202907110279883;
constexpr double DegToRad = 0.017453292519943295;
constexpr double RadToDeg = 57.29577951308232;

double SinDeg(double x);
double CosDeg(double x);
double TanDeg(double x);
double TruncToInt(double x);
double Normalize360(double x);

// Remainder in 0 .. m-1 whatever the sign of a: cycle indices of dates before
// the epochs must still land inside the name tables.
int64_t FloorMod(int64_t a, int64_t m);

struct TDayCounts {
    double D;
    double D1900;
};
// The day counts of a date at 0 h JST, without touching the state.
TDayCounts DayCountsOf(int64_t year, int64_t month, int64_t day);
// Same, keeping D1900 and the arguments in the state; returns D.
double CalcDayCounts(int64_t year, int64_t month, int64_t day);
// The Modified Julian Date of the civil date whose day count is d.
int64_t ModifiedJulianDay(double d);

double TimeArgument(double t);
void SunPosition(double T);
void MoonPosition(double T);
// The longitude alone, computed exactly as the full positions compute it: the
// searches need nothing else and this halves their cost.
double SunLongitudeAt(double T);
double MoonLongitudeAt(double T);

// Solar month 1-12 (month 1 opens at 315 degrees) for the normalised longitude.
int SolarMonthOfLongitude(double l);
// Normalised Sun longitude at the end of the day with day count d.
double EndOfDayLongitude(double d);

// Lunisolar calendar.
double MoonAge(double hours, double dayCount);
double NewMoonOffset(double x);
int PrincipalTermDay(int64_t month, int startDay, double angle);

struct TLunisolarDate {
    int64_t Month; // negative for a leap month
    int64_t Day;
    int Rokuyo;
};
// The tables a year's dates are looked up in: the new moons from the first
// after 1 November of the year before, and the number of the month each
// opens (negative for a leap month). Larger than a year needs, so that a
// year whose numbering loses its alignment still stays inside them.
struct TLunisolarYear {
    static constexpr int NewMoonCapacity = 40;
    static constexpr int MonthNumberCapacity = 40;
    // A look-up reads the first 18 entries of each, whatever the date.
    static constexpr int LookedUpEntries = 18;
    int64_t NewMoons[NewMoonCapacity] = {};
    // Entry j + 2 holds month j: month 1 may write the two before month 0.
    int64_t MonthNumbers[MonthNumberCapacity + 2] = {};
    int64_t &MonthNumber(int j) { return MonthNumbers[j + 2]; }
    const int64_t &MonthNumber(int j) const { return MonthNumbers[j + 2]; }
};
// Fills the entries of t that year Y uses; the rest keep what t held.
void BuildLunisolarYear(int64_t Y, TLunisolarYear &t);
// The tables of year Y as a caller asking day by day holds them, whatever
// was asked before; the entries a look-up does not read are zero.
TLunisolarYear ComputeLunisolarYear(int64_t Y);
TLunisolarDate LookUpLunisolarDate(const TLunisolarYear &t, int64_t Y, int64_t month, int64_t day);
// The date set by SetdataDll, from the kept tables of its year.
TLunisolarDate LunisolarDateOfState();
// Drops the kept years, for tests that time or compare computed years.
void ForgetLunisolarYears();
// The tables of the years the calendar shows are stored in the library, made
// at build time by ComputeLunisolarYear itself (tool/year_tables.cpp): fills
// t as ComputeLunisolarYear would and returns true, or returns false for a
// year outside the stored ones, leaving t alone.
bool StoredLunisolarYear(int64_t Y, TLunisolarYear &t);
constexpr int64_t FirstStoredYear = 1;
constexpr int64_t LastStoredYear = 9999;

// Solar terms.
struct TSekkiResult {
    int Index;
    double Hour;
    double EndLongitude;
};
TSekkiResult SekkiOfDay(double dayCount);
// Day of the month before the first day whose 0 h longitude reaches the angle;
// writes the hour into *hour and keeps the found day's count in TermSearchDayCount.
int64_t TermDay(int64_t year, int64_t month, int64_t startDay, double angle, double *hour);
extern double TermSearchDayCount;
// Upper bound of TermDay's day-by-day search; every real date ends within a year.
constexpr int MaxTermSearchDays = 800;

// Rise, set and transit.
bool SunEvent(int kind);
bool MoonEvent(int kind, double startHour);
double PhaseInstant(double target);
extern double EventHour, EventAzimuth, EventAltitude, WorkTime, LastMoonriseHour;

// Sexagenary cycle and nine stars.
struct TNineStarEntry {
    int64_t StartDay; // Modified Julian Date
    int Star;
};
extern TNineStarEntry NineStarTable[5]; // entries 1-4 used
void NineStarSwitch(int k, int64_t m);

// Shift-JIS names.
extern const char *const RokuyoNames[6];
extern const char *const TermNames[28];
extern const char *const StemNames[10];
extern const char *const BranchNames[12];
extern const char *const StarNames[9];

// The one buffer that every name-returning export hands out.
const char *SetNameBuffer(const char *first, const char *second = nullptr);

} // namespace hoshimi

#endif
