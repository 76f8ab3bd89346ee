// The lunisolar tables of the years around the present, made at build time
// by the library's own BuildLunisolarYear: the first call of such a year
// copies a few hundred bytes instead of some six hundred Sun and Moon series
// evaluations.
#include "hoshimi_internal.h"

#include <cstddef>

namespace hoshimi {
namespace {

struct TStoredYear {
    uint16_t NewMoonsAt;
    uint8_t NewMoonCount;
    uint16_t MonthNumbersAt;
    uint8_t MonthNumberCount;
};

#include "lunisolar_years.inc"

static_assert(sizeof(StoredYears) / sizeof(StoredYears[0]) == LastStoredYear - FirstStoredYear + 1);

} // namespace

bool StoredLunisolarYear(int64_t Y, TLunisolarYear &t)
{
    if (Y < FirstStoredYear || Y > LastStoredYear)
        return false;
    const TStoredYear &s = StoredYears[Y - FirstStoredYear];
    for (int i = 0; i < TLunisolarYear::NewMoonCapacity; ++i)
        t.NewMoons[i] = i < s.NewMoonCount ? StoredNewMoons[s.NewMoonsAt + i] : 0;
    for (int i = 0; i < TLunisolarYear::MonthNumberCapacity + 2; ++i)
        t.MonthNumbers[i] = i < s.MonthNumberCount ? StoredMonthNumbers[s.MonthNumbersAt + i] : 0;
    return true;
}

} // namespace hoshimi
