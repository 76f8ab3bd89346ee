// The sexagenary cycle (干支) and the nine stars (九星) of the set date's
// year, month and day. Year and month follow the solar calendar: the year
// turns at 立春 and the month at each 節 term, taken at the end of the day.
#include "hoshimi.h"
#include "hoshimi_internal.h"

#include <initializer_list>

namespace hoshimi {

TNineStarEntry NineStarTable[5];

namespace {

// What the last EtoDll call leaves for KyuseiDll.
struct TEtoResults {
    int SolarMonth = 0;
    int YearStem = 0, YearBranch = 0;
    int MonthStem = 0, MonthBranch = 0;
    int DayStem = 0, DayBranch = 0;
};
TEtoResults Eto;

bool IsKoshi(int64_t mjd)
{
    return FloorMod(mjd, 10) == 0 && FloorMod(mjd + 2, 12) == 0;
}
bool IsKogo(int64_t mjd)
{
    return FloorMod(mjd, 10) == 0 && FloorMod(mjd + 2, 12) == 6;
}

void KeepDayPair(int64_t mjd)
{
    Eto.DayStem = static_cast<int>(FloorMod(mjd, 10));
    Eto.DayBranch = static_cast<int>(FloorMod(mjd + 2, 12));
}

} // namespace

// Fills entry k (1, 3: summer solstice; 2, 4: winter solstice) with the day
// from which the day stars run and the star on that day.
void NineStarSwitch(int k, int64_t m)
{
    const bool summer = (k % 2) == 1;
    // A solstice that falls next to 甲午 is half-way between two 甲子 days;
    // the switch is then taken at the 甲午 itself.
    for (int64_t candidate : {m, m + 1, m - 1}) {
        KeepDayPair(candidate);
        if (IsKogo(candidate)) {
            NineStarTable[k] = {candidate, summer ? 2 : 6};
            return;
        }
    }
    int64_t start = m;
    for (int64_t distance = 0; distance <= 61; ++distance) {
        bool found = false;
        for (int64_t candidate : {m + distance, m - distance}) {
            KeepDayPair(candidate);
            if (IsKoshi(candidate)) {
                start = candidate; // the later test wins at equal distance
                found = true;
            }
        }
        if (found)
            break;
    }
    NineStarTable[k] = {start, summer ? 8 : 0};
}

} // namespace hoshimi

using namespace hoshimi;

namespace {

const char *NameOrEmpty(const char *const *table, int size, int index)
{
    return index >= 0 && index < size ? table[index] : "";
}

} // namespace

extern "C" HOSHIMI_API const char *HOSHIMI_CALL EtoDll(int kind, int *stem, int *branch)
{
    const double l = EndOfDayLongitude(State.DayCount);
    const int N = SolarMonthOfLongitude(l);
    Eto.SolarMonth = N;

    int64_t ys = State.Year;
    if (State.Month <= 2 && l < 315)
        ys -= 1; // before 立春: still last year
    Eto.YearStem = static_cast<int>(FloorMod(ys + 6, 10));
    Eto.YearBranch = static_cast<int>(FloorMod(ys + 8, 12));

    int ms;
    switch (FloorMod(ys, 10)) {
    case 4:
    case 9:
        ms = N + 1;
        break;
    case 5:
    case 0:
        ms = N + 3;
        break;
    case 6:
    case 1:
        ms = N + 5;
        break;
    case 7:
    case 2:
        ms = N + 7;
        break;
    default:
        ms = N - 1;
        break; // 8, 3
    }
    if (ms > 9)
        ms -= 10;
    Eto.MonthStem = ms;
    Eto.MonthBranch = N + 1 > 11 ? N + 1 - 12 : N + 1; // month 1 is 寅

    KeepDayPair(ModifiedJulianDay(State.DayCount));

    int s, b;
    switch (kind) {
    case 1:
        s = Eto.YearStem;
        b = Eto.YearBranch;
        break;
    case 2:
        s = Eto.MonthStem;
        b = Eto.MonthBranch;
        break;
    case 3:
        s = Eto.DayStem;
        b = Eto.DayBranch;
        break;
    default:
        s = b = kind;
        break;
    }
    if (stem)
        *stem = s;
    if (branch)
        *branch = b;
    return SetNameBuffer(NameOrEmpty(StemNames, 10, s), NameOrEmpty(BranchNames, 12, b));
}

extern "C" HOSHIMI_API const char *HOSHIMI_CALL KyuseiDll(int kind, int *star)
{
    const int64_t Y = State.Year;
    const int N = Eto.SolarMonth;

    const int c = (State.Month <= 2 && N > 10) ? 1 : 0; // before 立春
    const int yearStar = static_cast<int>(8 - FloorMod(Y + 7 - c, 9));

    static const int MonthStarBase[3] = {8, 5, 2};
    const int b = MonthStarBase[FloorMod(Eto.YearBranch, 3)];
    const int monthStar = static_cast<int>(FloorMod(b - N, 9));

    // Day stars ascend from the 甲子 nearest the winter solstice and descend
    // from the one nearest the summer solstice.
    struct TSolstice {
        int64_t Year;
        int Month, Day;
        double Angle;
    };
    const TSolstice solstices[5] = {
        {0, 0, 0, 0}, {Y - 1, 6, 20, 90}, {Y - 1, 12, 21, 270}, {Y, 6, 20, 90}, {Y, 12, 21, 270}};
    for (int k = 1; k <= 4; ++k) {
        double hour;
        TermDay(solstices[k].Year, solstices[k].Month, solstices[k].Day, solstices[k].Angle, &hour);
        NineStarSwitch(k, ModifiedJulianDay(TermSearchDayCount));
    }
    const int64_t today = ModifiedJulianDay(State.DayCount);
    int k = 4;
    while (k > 1 && NineStarTable[k].StartDay > today)
        --k;
    // A date before every switch day counts no steps from the first one.
    const int64_t n = today - NineStarTable[k].StartDay;
    int dayStar = NineStarTable[k].Star;
    if (n > 0) {
        const int64_t steps = FloorMod(n, 9);
        dayStar = static_cast<int>(k % 2 == 0 ? FloorMod(dayStar + steps, 9) : FloorMod(dayStar - steps, 9));
    }

    int s;
    switch (kind) {
    case 1:
        s = yearStar;
        break;
    case 2:
        s = monthStar;
        break;
    case 3:
        s = dayStar;
        break;
    default:
        s = kind;
        break;
    }
    if (star)
        *star = s;
    return SetNameBuffer(NameOrEmpty(StarNames, 9, s));
}
