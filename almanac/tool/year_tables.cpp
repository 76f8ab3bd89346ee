// Writes the stored lunisolar tables that stored_years.cpp compiles in: each
// year from FirstStoredYear to LastStoredYear made by ComputeLunisolarYear, as
// the library makes a year it has no stored tables for, packed where the
// packing gives it back whole. Every day of every year is also looked up in
// tables carried over from year to year, as a caller asking day by day has
// them, and the build fails where the two answers differ.
// Built and run during the build; linked with the computing sources only.
#include "hoshimi_internal.h"
#include "packed_years.h"

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace hoshimi {
// This program makes the stored years, so it has none.
bool StoredLunisolarYear(int64_t, TLunisolarYear &)
{
    return false;
}
} // namespace hoshimi

namespace {

int DaysInMonth(int64_t year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : days[month - 1];
}

bool SameDates(const hoshimi::TLunisolarYear &a, const hoshimi::TLunisolarYear &b, int64_t year)
{
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= DaysInMonth(year, month); ++day) {
            const hoshimi::TLunisolarDate x = hoshimi::LookUpLunisolarDate(a, year, month, day);
            const hoshimi::TLunisolarDate y = hoshimi::LookUpLunisolarDate(b, year, month, day);
            if (x.Month != y.Month || x.Day != y.Day || x.Rokuyo != y.Rokuyo) {
                std::fprintf(stderr, "year_tables: %lld-%d-%d is %lld/%lld alone, %lld/%lld day by day\n",
                             static_cast<long long>(year), month, day, static_cast<long long>(x.Month),
                             static_cast<long long>(x.Day), static_cast<long long>(y.Month),
                             static_cast<long long>(y.Day));
                return false;
            }
        }
    }
    return true;
}

template <typename T, typename From> bool Fits(From v)
{
    return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
}

} // namespace

int main(int argc, char **argv)
{
    using namespace hoshimi;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    std::vector<int64_t> newMoons, monthNumbers;
    std::string packed, whole;
    // The run starts with the year before the first, as ComputeLunisolarYear
    // does.
    TLunisolarYear dayByDay{};
    BuildLunisolarYear(FirstStoredYear - 1, dayByDay);
    for (int64_t Y = FirstStoredYear; Y <= LastStoredYear; ++Y) {
        const TLunisolarYear t = ComputeLunisolarYear(Y);
        BuildLunisolarYear(Y, dayByDay);
        if (!SameDates(t, dayByDay, Y))
            return 1;
        TPackedYear p{};
        if (PackYear(t, p)) {
            packed += "    {" + std::to_string(p.FirstNewMoon) + ", " + std::to_string(p.NewMoonBits) + "u, " +
                      std::to_string(p.MonthBits) + "u},\n";
            continue;
        }
        packed += "    {0, 0, 0},\n";
        const int nm = UsedEntries(t.NewMoons), mn = UsedEntries(t.MonthNumbers);
        whole += "    {" + std::to_string(Y) + ", " + std::to_string(newMoons.size()) + ", " + std::to_string(nm) +
                 ", " + std::to_string(monthNumbers.size()) + ", " + std::to_string(mn) + "},\n";
        newMoons.insert(newMoons.end(), t.NewMoons, t.NewMoons + nm);
        monthNumbers.insert(monthNumbers.end(), t.MonthNumbers, t.MonthNumbers + mn);
    }
    if (!Fits<int16_t>(LastStoredYear) || !Fits<int16_t>(FirstStoredYear))
        return std::fprintf(stderr, "year_tables: years out of range\n"), 1;
    for (int64_t v : newMoons)
        if (!Fits<int32_t>(v))
            return std::fprintf(stderr, "year_tables: new moon %lld out of range\n", static_cast<long long>(v)), 1;
    for (int64_t v : monthNumbers)
        if (!Fits<int8_t>(v))
            return std::fprintf(stderr, "year_tables: month number %lld out of range\n", static_cast<long long>(v)), 1;
    if (!Fits<uint16_t>(newMoons.size()) || !Fits<uint16_t>(monthNumbers.size()))
        return std::fprintf(stderr, "year_tables: too many entries\n"), 1;

    // The arrays always have an entry, so that a range with every year
    // packed still compiles.
    std::string out = "// Made by hoshimi_year_tables during the build; not edited by hand.\n";
    out += "constexpr TPackedYear PackedYears[] = {\n" + packed + "};\n";
    out += "constexpr TWholeYear WholeYears[] = {\n" + whole + "    {0, 0, 0, 0, 0},\n};\n";
    out += "constexpr int32_t WholeNewMoons[] = {";
    for (std::size_t i = 0; i < newMoons.size(); ++i)
        out += (i % 12 ? " " : "\n    ") + std::to_string(newMoons[i]) + ",";
    out += "\n    0,\n};\nconstexpr int8_t WholeMonthNumbers[] = {";
    for (std::size_t i = 0; i < monthNumbers.size(); ++i)
        out += (i % 24 ? " " : "\n    ") + std::to_string(monthNumbers[i]) + ",";
    out += "\n    0,\n};\n";

    std::FILE *f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
