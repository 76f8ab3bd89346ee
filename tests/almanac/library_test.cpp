// The shared library as callers see it, its names, and what bad input does.
#include "almanac_test_support.h"
#include "hoshimi.h"
#include "hoshimi_internal.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace almanac_test;

namespace {

using TSetdata = int (*)(double, double, double, int, int, int, int *);
using TRokuyo = const char *(*)(int *, int *, int *);
using TSekki = const char *(*)(int *, double *, double *);

} // namespace

TEST(SharedLibrary, ExportsTheNineNamesAndNothingElse)
{
    // RTLD_NOW resolves the library's functions at load, so a missing one fails here and not at
    // its first call. RTLD_LOCAL keeps its names out of the global scope; the hoshimi:: calls
    // below use the code linked into the test.
    void *lib = dlopen(HOSHIMI_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char *name :
         {"SetdataDll", "RokuyoDll", "SekkiDll", "KisetuDll", "SunDll", "MoonDll", "MoonageDll", "EtoDll", "KyuseiDll"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // The mangled names are Normalize360(double), SunPosition(double) and State in namespace
    // hoshimi. C++ symbols would be exported in that form, so looking for the plain names alone
    // would miss them.
    for (const char *name : {"Normalize360", "_ZN7hoshimi12Normalize360Ed", "_ZN7hoshimi11SunPositionEd",
                             "_ZN7hoshimi5StateE", "SunPosition", "RokuyoNames"})
        EXPECT_EQ(dlsym(lib, name), nullptr) << name;

    auto setdata = reinterpret_cast<TSetdata>(dlsym(lib, "SetdataDll"));
    auto rokuyo = reinterpret_cast<TRokuyo>(dlsym(lib, "RokuyoDll"));
    auto sekki = reinterpret_cast<TSekki>(dlsym(lib, "SekkiDll"));
    // Stops the test before a null pointer could be called.
    ASSERT_TRUE(setdata && rokuyo && sekki);

    // Before any date is set, a freshly loaded library works on day count 0.
    int term = -1;
    double hour = 0, longitude = 0;
    sekki(&term, &hour, &longitude);
    // The expected value comes from the test's own copy of the series: day count 0 gives the Sun
    // at 1 day, scaled to years.
    hoshimi::SunPosition(1 * hoshimi::YearsPerDay);
    EXPECT_EQ(longitude, hoshimi::SunLongitude);

    int solarMonth = 0;
    // rokuyo and sekki take no date of their own; they answer for the date last given to setdata.
    EXPECT_EQ(setdata(0, 0, 0, 2024, 1, 1, &solarMonth), 1);
    EXPECT_EQ(solarMonth, 11);
    int month = 0, day = 0, index = -1;
    const char *name = rokuyo(&month, &day, &index);
    EXPECT_EQ(month, 11);
    EXPECT_EQ(day, 20);
    // Follows from the lunisolar date: ((11 - 1) % 6 + 20 - 1) % 6 = 23 % 6 = 5.
    EXPECT_EQ(index, 5);
    // The text has to be compared before sekki is called again, as that call changes what name
    // points to.
    EXPECT_STREQ(name, "\x90\xD4\x8C\xFB"); // 赤口

    setdata(0, 0, 0, 2024, 2, 4, &solarMonth);
    const char *termName = sekki(&term, &hour, &longitude);
    EXPECT_EQ(term, 1);
    EXPECT_NEAR(hour, 17.4625, 5e-5);
    EXPECT_EQ(FromShiftJis(termName), "立春");
    // Names come from one buffer in the library, overwritten by the next call.
    EXPECT_EQ(termName, name);
    // Comes last: the function pointers and the returned names point into the library and may not
    // be used once it is unloaded.
    dlclose(lib);
}

TEST(Names, ShiftJisTablesDecodeToTheJapaneseNames)
{
    using namespace hoshimi;
    const char *const rokuyo[] = {"先勝", "友引", "先負", "仏滅", "大安", "赤口"};
    const char *const terms[] = {"土用", "立春", "雨水", "啓蟄", "春分", "清明", "穀雨",   "立夏", "小満", "芒種",
                                 "夏至", "小暑", "大暑", "立秋", "処暑", "白露", "秋分",   "寒露", "霜降", "立冬",
                                 "小雪", "大雪", "冬至", "小寒", "大寒", "入梅", "半夏生", "－－"};
    const char *const stems[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
    const char *const branches[] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
    const char *const stars[] = {"一白水星", "二黒土星", "三碧木星", "四緑木星", "五黄土星",
                                 "六白金星", "七赤金星", "八白土星", "九紫火星"};
    // The order counts as much as the text, since the exports hand out these positions: 5 is 赤口
    // and term 1 is 立春 in the test above.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(FromShiftJis(RokuyoNames[i]), rokuyo[i]);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(FromShiftJis(TermNames[i]), terms[i]);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(FromShiftJis(StemNames[i]), stems[i]);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(FromShiftJis(BranchNames[i]), branches[i]);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(FromShiftJis(StarNames[i]), stars[i]);
    // CP932 decodes 81 7C to a full-width hyphen, other Shift-JIS tables to a minus sign, so the
    // bytes are checked as well.
    EXPECT_STREQ(TermNames[27], "\x81\x7C\x81\x7C");
}

TEST(BadInput, EveryExportReturnsInRangeForAbsurdDatesAndPlaces)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The rows cover the ends of the int range, months and days outside the calendar, coordinates
    // that are not finite or lie off the globe, the pole at midsummer, and years far from the
    // present.
    struct {
        double Lat, Lon, Height;
        int Year, Month, Day;
    } const cases[] = {
        {0, 0, 0, INT_MAX, 12, 31},
        {0, 0, 0, INT_MIN, 1, 1},
        {35, 139, 0, 2024, 0, 1},
        {35, 139, 0, 2024, -5, 1},
        {35, 139, 0, 2024, 1, 100000},
        {35, 139, 0, 2024, INT_MAX, INT_MAX},
        {35, 139, 0, 2024, INT_MIN, INT_MIN},
        {nan, nan, nan, 2024, 6, 21},
        {inf, -inf, inf, 2024, 6, 21},
        {1e300, -1e300, -5, 2024, 6, 21},
        {90, 0, 0, 2024, 6, 21},
        {0, 0, 0, -500, 3, 3},
        {0, 0, 0, 5000, 3, 3},
    };
    for (const auto &c : cases) {
        int solarMonth = -1;
        // Sets the date and place that the other calls of this pass work on, so each export meets
        // each row.
        const int weekday = SetdataDll(c.Lat, c.Lon, c.Height, c.Year, c.Month, c.Day, &solarMonth);
        EXPECT_TRUE(weekday >= 0 && weekday <= 6) << c.Year;
        EXPECT_TRUE(solarMonth >= 1 && solarMonth <= 12) << c.Year;

        // Only the rokuyo starts from an impossible value and is checked; the lunar month may be
        // negative, as leap months are.
        int month, day, rokuyo = -1;
        EXPECT_NE(RokuyoDll(&month, &day, &rokuyo), nullptr);
        EXPECT_TRUE(rokuyo >= 0 && rokuyo <= 5) << c.Year;

        int term = -1;
        double hour, longitude;
        EXPECT_NE(SekkiDll(&term, &hour, &longitude), nullptr);
        EXPECT_TRUE(term >= 0 && term <= 27) << c.Year;
        // Here and for the Sun and Moon, returning at all is the test: a search that never settles
        // would hang the run.
        for (int kind = 1; kind <= 3; ++kind)
            KisetuDll(kind, &hour);

        double angle, age;
        for (int kind = 1; kind <= 5; ++kind)
            SunDll(kind, &hour, &angle);
        for (int kind = 1; kind <= 3; ++kind)
            MoonDll(kind, &hour, &angle);
        MoonageDll(12.0, &age, &hour);
        MoonageDll(nan, &age, &hour);

        for (int kind = 1; kind <= 3; ++kind) {
            // Reset for each kind, so that a value from the kind before cannot hide a missing
            // write.
            int stem = -1, branch = -1, star = -1;
            EtoDll(kind, &stem, &branch);
            // The limits are those of the name tables, 10 stems and 12 branches; the 9 stars
            // follow below.
            EXPECT_TRUE(stem >= 0 && stem <= 9 && branch >= 0 && branch <= 11) << c.Year << " kind " << kind;
            KyuseiDll(kind, &star);
            EXPECT_TRUE(star >= 0 && star <= 8) << c.Year << " kind " << kind;
        }
    }
}

TEST(BadInput, NullOutPointersAreSkipped)
{
    // The weekday is still returned without a place for the solar month, and the date set here
    // serves the calls below.
    EXPECT_EQ(SetdataDll(0, 0, 0, 2024, 1, 1, nullptr), 1);
    EXPECT_NE(RokuyoDll(nullptr, nullptr, nullptr), nullptr);
    EXPECT_NE(SekkiDll(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(KisetuDll(1, nullptr), 4);
    // These two return nothing that is checked; the line passes if the call comes back without
    // writing through null.
    SunDll(1, nullptr, nullptr);
    MoonDll(1, nullptr, nullptr);
    MoonageDll(0, nullptr, nullptr);
    EXPECT_NE(EtoDll(1, nullptr, nullptr), nullptr);
    EXPECT_NE(KyuseiDll(1, nullptr), nullptr);
}
