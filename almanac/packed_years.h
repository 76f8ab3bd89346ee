// The stored lunisolar tables of one year in sixteen bytes: the first new
// moon, the gaps to the next ones (29 or 30 days: one bit each), and the
// month numbers as steps from the month before (the next month, the leap
// month of the one before, or the same number again: two bits each). A year
// that does not fit (a 28-day gap, a month numbered by hand) is stored whole
// instead. The program that writes the tables and the library that reads
// them share this code, and the writer checks every year it packs.
#pragma once

#include "hoshimi_internal.h"

#include <cstdint>

namespace hoshimi {

struct TPackedYear {
    int32_t FirstNewMoon;
    // Bits 0-4: the number of new moons used; bit 5 + i: gap i is 30 days.
    uint32_t NewMoonBits;
    // Bits 0-4: the number of month entries used; bits 5-8: entry 2, the
    // first month; bits 9 + 2k: the step to entry 3 + k. 0: no packing.
    uint64_t MonthBits;
};

inline constexpr int PackedFirstMonthEntry = 2;
enum : uint64_t { StepNext = 0, StepLeap = 1, StepSame = 2 };

// Fills the entries the packing holds; false for a year stored whole.
inline bool UnpackYear(const TPackedYear &p, TLunisolarYear &t)
{
    if (p.MonthBits == 0)
        return false;
    const int nm = static_cast<int>(p.NewMoonBits & 31);
    int64_t moon = p.FirstNewMoon;
    for (int i = 0; i < nm; ++i) {
        if (i > 0)
            moon += (p.NewMoonBits >> (4 + i) & 1) ? 30 : 29;
        t.NewMoons[i] = moon;
    }
    const int mn = static_cast<int>(p.MonthBits & 31);
    int64_t month = static_cast<int64_t>(p.MonthBits >> 5 & 15);
    for (int i = PackedFirstMonthEntry; i < mn; ++i) {
        if (i > PackedFirstMonthEntry) {
            const uint64_t step = p.MonthBits >> (9 + 2 * (i - PackedFirstMonthEntry - 1)) & 3;
            const int64_t before = month < 0 ? -month : month;
            month = step == StepNext ? before % 12 + 1 : step == StepLeap ? -before : month;
        }
        t.MonthNumbers[i] = month;
    }
    return true;
}

template <std::size_t N> int UsedEntries(const int64_t (&a)[N])
{
    int n = static_cast<int>(N);
    while (n > 0 && a[n - 1] == 0)
        --n;
    return n;
}

// The packing of a year's tables, when it has one: the
// entries past the used ones and the two before the first month are zero,
// and unpacking gives every entry back.
inline bool PackYear(const TLunisolarYear &t, TPackedYear &p)
{
    const int nm = UsedEntries(t.NewMoons), mn = UsedEntries(t.MonthNumbers);
    if (nm < 1 || nm > 27 || mn <= PackedFirstMonthEntry || mn > 31 || 9 + 2 * (mn - PackedFirstMonthEntry - 1) > 64)
        return false;
    if (t.NewMoons[0] < INT32_MIN || t.NewMoons[0] > INT32_MAX)
        return false;
    p.FirstNewMoon = static_cast<int32_t>(t.NewMoons[0]);
    p.NewMoonBits = static_cast<uint32_t>(nm);
    for (int i = 1; i < nm; ++i) {
        const int64_t gap = t.NewMoons[i] - t.NewMoons[i - 1];
        if (gap != 29 && gap != 30)
            return false;
        if (gap == 30)
            p.NewMoonBits |= uint32_t{1} << (4 + i);
    }
    const int64_t first = t.MonthNumbers[PackedFirstMonthEntry];
    if (first < 1 || first > 12)
        return false;
    p.MonthBits = static_cast<uint64_t>(mn) | static_cast<uint64_t>(first) << 5;
    for (int i = PackedFirstMonthEntry + 1; i < mn; ++i) {
        const int64_t before = t.MonthNumbers[i - 1], here = t.MonthNumbers[i];
        const int64_t absBefore = before < 0 ? -before : before;
        uint64_t step;
        if (here == absBefore % 12 + 1)
            step = StepNext;
        else if (before > 0 && here == -before)
            step = StepLeap;
        else if (here == before)
            step = StepSame;
        else
            return false;
        p.MonthBits |= step << (9 + 2 * (i - PackedFirstMonthEntry - 1));
    }
    TLunisolarYear back{};
    if (!UnpackYear(p, back))
        return false;
    for (int i = 0; i < TLunisolarYear::NewMoonCapacity; ++i)
        if (back.NewMoons[i] != t.NewMoons[i])
            return false;
    for (int i = 0; i < TLunisolarYear::MonthNumberCapacity + 2; ++i)
        if (back.MonthNumbers[i] != t.MonthNumbers[i])
            return false;
    return true;
}

} // namespace hoshimi
