// The lunisolar tables of every year the calendar shows, made at build time
// by the library's own ComputeLunisolarYear: the first call of such a year
// unpacks sixteen bytes instead of some six hundred Sun and Moon series
// evaluations.
#include "hoshimi_internal.h"
#include "packed_years.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace hoshimi {
namespace {

// A year that does not pack, stored entry by entry.
struct TWholeYear {
    int16_t Year;
    uint16_t NewMoonsAt;
    uint8_t NewMoonCount;
    uint16_t MonthNumbersAt;
    uint8_t MonthNumberCount;
};

#include "lunisolar_years.inc"

static_assert(sizeof(PackedYears) / sizeof(PackedYears[0]) == LastStoredYear - FirstStoredYear + 1);

} // namespace

bool StoredLunisolarYear(int64_t Y, TLunisolarYear &t)
{
    if (Y < FirstStoredYear || Y > LastStoredYear)
        return false;
    TLunisolarYear built{};
    if (!UnpackYear(PackedYears[Y - FirstStoredYear], built)) {
        const TWholeYear *s = std::find_if(std::begin(WholeYears), std::end(WholeYears),
                                           [Y](const TWholeYear &w) { return w.Year == Y; });
        if (s == std::end(WholeYears))
            return false;
        for (int i = 0; i < s->NewMoonCount; ++i)
            built.NewMoons[i] = WholeNewMoons[s->NewMoonsAt + i];
        for (int i = 0; i < s->MonthNumberCount; ++i)
            built.MonthNumbers[i] =
                static_cast<int64_t>(WholeMonthNumbers[s->MonthNumbersAt + i]); // signed: leap months
    }
    t = built;
    return true;
}

} // namespace hoshimi
