// Writes the stored lunisolar tables that stored_years.cpp compiles in: each
// year from FirstStoredYear to LastStoredYear built by BuildLunisolarYear from
// zeroed tables, as the library builds a year it has no stored tables for.
// Built and run during the build; linked with the computing sources only.
#include "hoshimi_internal.h"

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

// Entries up to the last one a build wrote; the rest stay zero.
template <std::size_t N> int UsedLength(const int64_t (&a)[N])
{
    int n = static_cast<int>(N);
    while (n > 0 && a[n - 1] == 0)
        --n;
    return n;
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
    std::string index;
    for (int64_t Y = FirstStoredYear; Y <= LastStoredYear; ++Y) {
        TLunisolarYear t{};
        BuildLunisolarYear(Y, t);
        const int nm = UsedLength(t.NewMoons), mn = UsedLength(t.MonthNumbers);
        index += "    {" + std::to_string(newMoons.size()) + ", " + std::to_string(nm) + ", " +
                 std::to_string(monthNumbers.size()) + ", " + std::to_string(mn) + "},\n";
        newMoons.insert(newMoons.end(), t.NewMoons, t.NewMoons + nm);
        monthNumbers.insert(monthNumbers.end(), t.MonthNumbers, t.MonthNumbers + mn);
    }
    for (int64_t v : newMoons)
        if (!Fits<int32_t>(v))
            return std::fprintf(stderr, "year_tables: new moon %lld out of range\n", static_cast<long long>(v)), 1;
    for (int64_t v : monthNumbers)
        if (!Fits<int8_t>(v))
            return std::fprintf(stderr, "year_tables: month number %lld out of range\n", static_cast<long long>(v)), 1;
    if (!Fits<uint16_t>(newMoons.size()) || !Fits<uint16_t>(monthNumbers.size()))
        return std::fprintf(stderr, "year_tables: too many entries\n"), 1;

    std::string out = "// Made by hoshimi_year_tables during the build; not edited by hand.\n";
    out += "constexpr TStoredYear StoredYears[] = {\n" + index + "};\n";
    out += "constexpr int32_t StoredNewMoons[] = {";
    for (std::size_t i = 0; i < newMoons.size(); ++i)
        out += (i % 12 ? " " : "\n    ") + std::to_string(newMoons[i]) + ",";
    out += "\n};\nconstexpr int8_t StoredMonthNumbers[] = {";
    for (std::size_t i = 0; i < monthNumbers.size(); ++i)
        out += (i % 24 ? " " : "\n    ") + std::to_string(monthNumbers[i]) + ",";
    out += "\n};\n";

    std::FILE *f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
