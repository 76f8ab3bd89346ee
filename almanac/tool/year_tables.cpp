// Writes the stored lunisolar tables that stored_years.cpp compiles in: each
// year from FirstStoredYear to LastStoredYear built by BuildLunisolarYear from
// zeroed tables, as the library builds a year it has no stored tables for,
// packed where the packing gives it back whole.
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
    for (int64_t Y = FirstStoredYear; Y <= LastStoredYear; ++Y) {
        TLunisolarYear t{};
        BuildLunisolarYear(Y, t);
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
