// The Japanese lunisolar calendar and the rokuyo. A year's tables cost a few
// hundred principal-term and new-moon searches, so each year is built once
// and kept.
#include "hoshimi.h"
#include "hoshimi_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace hoshimi {

double TermSearchDayCount = 0;

double MoonAge(double hours, double dayCount)
{
    double x = hours / 24;
    double age = 0, d = 0;
    int i = 0;
    do {
        x = x - d;
        const double T = TimeArgument((x + dayCount) * YearsPerDay);
        const double lm = Normalize360(MoonLongitudeAt(T));
        const double ls = Normalize360(SunLongitudeAt(T));
        double e = lm - ls;
        if (i == 0 && e < 0)
            e += 360;
        if (e < -180)
            e += 360;
        d = e * DaysPerElongationDegree;
        age = age + d;
        ++i;
    } while (!(std::fabs(d) <= 0.001) && i != 10);
    if (i > 9)
        return 99.0;
    return TruncToInt(age * 10 + 0.5) * 0.1;
}

double NewMoonOffset(double x)
{
    double y = 0.5, d = 0;
    int i = 0;
    do {
        y = y - d;
        const double T = TimeArgument((y + x) * YearsPerDay);
        double e = MoonLongitudeAt(T) - SunLongitudeAt(T);
        if (e > 270)
            e -= 360;
        if (e < -270)
            e += 360;
        d = e * DaysPerElongationDegree;
        ++i;
    } while (!(std::fabs(d) <= 0.0001) && i != 10);
    return y;
}

int PrincipalTermDay(int64_t month, int startDay, double angle)
{
    for (int i = 1; i <= 10; ++i) {
        const double T = TimeArgument((TermSearchDayCount + i - 1) * YearsPerDay);
        double l = SunLongitudeAt(T);
        // In March the longitude must be able to pass 360 before it wraps.
        if (month != 3)
            l = Normalize360(l);
        if (l >= angle)
            return startDay - 2 + i;
    }
    return startDay + 8;
}

// Steps the tables of year Y through: principal terms, new moons, month
// numbers and the fixed corrections.
void BuildLunisolarYear(int64_t Y, TLunisolarYear &t)
{
    int64_t *const NewMoons = t.NewMoons;
    int64_t PrincipalTerms[18];
    // Principal terms (中気) from November of the year before to April of the year after.
    static const double YearAngles[12] = {300, 330, 360, 30, 60, 90, 120, 150, 180, 210, 240, 270};
    static const double NextYearAngles[4] = {300, 330, 360, 390}; // 390 is never reached
    for (int k = 0; k < 18; ++k) {
        int64_t year, month;
        double angle;
        if (k < 2) {
            year = Y - 1;
            month = 11 + k;
            angle = 240 + 30 * k;
        } else if (k < 14) {
            year = Y;
            month = k - 1;
            angle = YearAngles[k - 2];
        } else {
            year = Y + 1;
            month = k - 13;
            angle = NextYearAngles[k - 14];
        }
        const double S = CalcDayCounts(year, month, 17);
        TermSearchDayCount = S;
        PrincipalTerms[k] = static_cast<int64_t>(TruncToInt(S)) + PrincipalTermDay(month, 17, angle) - 17;
    }

    // New moons from the first one after 1 November of the year before.
    const double D0 = CalcDayCounts(Y - 1, 11, 1);
    const double limit = D0 + 545;
    double x = D0 + 28 - TruncToInt(MoonAge(12.0, D0));
    int count = 0;
    do {
        for (int tries = 0; tries < 31; ++tries) {
            const double f = NewMoonOffset(x);
            if (f > 1)
                x = x + 1;
            else if (f < 0)
                x = x - 1;
            else
                break;
        }
        NewMoons[count++] = static_cast<int64_t>(TruncToInt(x));
        x = x + 28;
    } while (x < limit && count < 20);

    // Number the months by the principal terms they hold; a month without
    // one is the leap month of the month before.
    const int64_t *C = PrincipalTerms;
    const int64_t *N = NewMoons;
    int k, j = 0;
    int64_t m;
    if (C[0] >= N[0]) {
        k = 0;
        m = 10;
    } else {
        k = 1;
        m = 11;
    }
    // Each round advances j by at most two; 16 rounds stay well inside the arrays.
    while (k < 16 && j + 2 < TLunisolarYear::NewMoonCapacity) {
        if (N[j] <= C[k] && C[k] <= N[j + 1]) {
            if (k == 3) { // 雨水 always falls in month 1
                m = 1;
                t.MonthNumber(j) = 1;
                t.MonthNumber(j - 1) = 12;
                t.MonthNumber(j - 2) = 11;
            } else {
                if (m > 12)
                    m -= 12;
                t.MonthNumber(j) = m;
            }
            if (N[j + 1] <= C[k + 1] && N[j + 2] <= C[k + 1]) {
                ++j;
                t.MonthNumber(j) = -m;
            }
        }
        ++j;
        ++k;
        ++m;
    }

    // Years in which a month holds two principal terms and the numbering
    // above goes astray.
    auto setRun = [&t](int from, int to, int64_t first) {
        for (int i = from; i <= to; ++i)
            t.MonthNumber(i) = first + (i - from);
    };
    if (Y == 2033) {
        setRun(10, 13, 8);
        t.MonthNumber(14) = -11;
        t.MonthNumber(15) = 12;
    } else if (Y == 2034) {
        t.MonthNumber(1) = -11;
        t.MonthNumber(2) = 12;
        setRun(3, 14, 1);
    } else if (Y == 1985) {
        t.MonthNumber(1) = 11;
        t.MonthNumber(2) = 12;
        setRun(3, 14, 1);
    } else if (Y == 1975) {
        t.MonthNumber(0) = 10;
        t.MonthNumber(1) = 11;
        t.MonthNumber(2) = 12;
        setRun(3, 14, 1);
        NewMoons[1] = -18;
    }
}

TLunisolarYear ComputeLunisolarYear(int64_t Y)
{
    // In some years (1965, 2053, 2147, ...) a month holds two principal terms
    // and the numbering skips entries, which then keep what the year before
    // left in them: that is the answer of a caller asking day by day, and the
    // year before is enough to give it (year_tables checks every stored year
    // against an unbroken day-by-day run). Entries the look-up never reads are
    // cleared, so that what is kept depends on nothing else.
    TLunisolarYear t{};
    BuildLunisolarYear(Y - 1, t);
    BuildLunisolarYear(Y, t);
    std::fill(std::begin(t.NewMoons) + TLunisolarYear::LookedUpEntries, std::end(t.NewMoons), 0);
    t.MonthNumber(-2) = 0;
    t.MonthNumber(-1) = 0;
    std::fill(&t.MonthNumber(TLunisolarYear::LookedUpEntries), std::end(t.MonthNumbers), 0);
    return t;
}

TLunisolarDate LookUpLunisolarDate(const TLunisolarYear &t, int64_t Y, int64_t month, int64_t day)
{
    const int64_t *N = t.NewMoons;
    const int64_t today = static_cast<int64_t>(TruncToInt(CalcDayCounts(Y, month, day)));
    int n = 1;
    while (n < TLunisolarYear::LookedUpEntries && !(today < N[n]))
        ++n;
    const int jj = n - 1;

    TLunisolarDate r;
    r.Day = today - N[jj] + 1;
    r.Month = t.MonthNumber(jj);
    const int64_t absMonth = r.Month < 0 ? -r.Month : r.Month;
    r.Rokuyo = static_cast<int>(FloorMod(FloorMod(absMonth - 1, 6) + r.Day - 1, 6));
    return r;
}

namespace {

// The month windows span two or three years, the day popup and the search
// may reach many more; the bound keeps absurd dates from growing the store
// without end, and a kept year costs under a kilobyte.
constexpr int KeptYearCapacity = 128;
struct TKeptYear {
    int64_t Year = 0;
    uint64_t LastUse = 0; // 0: the slot is empty
    TLunisolarYear Tables;
};
TKeptYear KeptYears[KeptYearCapacity];
TKeptYear *LastKept = nullptr;
uint64_t UseCounter = 0;

// The library is not reentrant (see hoshimi.h), so the store needs no lock.
const TLunisolarYear &TablesOfYear(int64_t Y)
{
    // A month of days asks for one year over and over.
    if (LastKept && LastKept->Year == Y)
        return LastKept->Tables;
    TKeptYear *oldest = &KeptYears[0];
    for (TKeptYear &k : KeptYears) {
        if (k.LastUse != 0 && k.Year == Y) {
            k.LastUse = ++UseCounter;
            LastKept = &k;
            return k.Tables;
        }
        if (k.LastUse < oldest->LastUse)
            oldest = &k;
    }
    if (!StoredLunisolarYear(Y, oldest->Tables))
        oldest->Tables = ComputeLunisolarYear(Y);
    oldest->Year = Y;
    oldest->LastUse = ++UseCounter;
    LastKept = oldest;
    return oldest->Tables;
}

} // namespace

TLunisolarDate LunisolarDateOfState()
{
    return LookUpLunisolarDate(TablesOfYear(State.Year), State.Year, State.Month, State.Day);
}

void ForgetLunisolarYears()
{
    for (TKeptYear &k : KeptYears)
        k = TKeptYear{};
    LastKept = nullptr;
    UseCounter = 0;
}

} // namespace hoshimi

using namespace hoshimi;

namespace {
int ClampToInt(int64_t v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(v);
}
} // namespace

extern "C" HOSHIMI_API const char *HOSHIMI_CALL RokuyoDll(int *lunarMonth, int *lunarDay, int *rokuyo)
{
    const TLunisolarDate r = LunisolarDateOfState();
    const char *name = SetNameBuffer(RokuyoNames[r.Rokuyo]);
    if (lunarMonth)
        *lunarMonth = ClampToInt(r.Month);
    if (lunarDay)
        *lunarDay = ClampToInt(r.Day);
    if (rokuyo)
        *rokuyo = r.Rokuyo;
    return name;
}
