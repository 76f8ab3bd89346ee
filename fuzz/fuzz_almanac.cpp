// The nine exports as any caller of the library may use them: any place, any
// date, any kind number and hour, in any order. Nothing may crash, hang or
// hand back a name outside the library's tables.
#include "fuzz_check.h"
#include "hoshimi.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Mostly dates and places near real ones, so that the fuzzer also walks the
// paths a real date takes; sometimes anything at all.
double AnyDouble(FuzzedDataProvider &in, double low, double high)
{
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return in.ConsumeFloatingPoint<double>();
    case 1:
        return std::numeric_limits<double>::quiet_NaN();
    case 2:
        return in.ConsumeBool() ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    default:
        return in.ConsumeFloatingPointInRange(low, high);
    }
}

int AnyInt(FuzzedDataProvider &in, int low, int high)
{
    if (in.ConsumeBool())
        return in.ConsumeIntegral<int>();
    return in.ConsumeIntegralInRange(low, high);
}

void CheckName(const char *name)
{
    FUZZ_CHECK(name != nullptr);
    FUZZ_CHECK(std::strlen(name) < 64);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const double latitude = AnyDouble(in, -90, 90);
    const double longitude = AnyDouble(in, -180, 180);
    const double height = AnyDouble(in, -500, 9000);
    const int year = AnyInt(in, 1800, 2200);
    const int month = AnyInt(in, 0, 13);
    const int day = AnyInt(in, 0, 32);
    int solarMonth = -1;
    const int weekday = SetdataDll(latitude, longitude, height, year, month, day, &solarMonth);
    FUZZ_CHECK(weekday >= 0 && weekday <= 6);
    FUZZ_CHECK(solarMonth >= 1 && solarMonth <= 12);

    // A few calls per date: the lunisolar and term searches behind one call
    // take milliseconds, and more calls find nothing that fewer do not.
    for (int calls = 0; calls < 4 && in.remaining_bytes() > 0; ++calls) {
        const int kind = AnyInt(in, 0, 6);
        int a = 0, b = 0, c = 0;
        double x = 0, y = 0;
        switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0:
            CheckName(RokuyoDll(&a, &b, &c));
            FUZZ_CHECK(c >= 0 && c <= 5);
            break;
        case 1:
            CheckName(SekkiDll(&a, &x, &y));
            FUZZ_CHECK(a >= 0 && a <= 27);
            break;
        case 2:
            (void)KisetuDll(kind, &x);
            break;
        case 3:
            SunDll(kind, &x, &y);
            break;
        case 4:
            MoonDll(kind, &x, &y);
            break;
        case 5:
            MoonageDll(AnyDouble(in, -24, 48), &x, &y);
            break;
        case 6:
            CheckName(EtoDll(kind, &a, &b));
            if (kind >= 1 && kind <= 3)
                FUZZ_CHECK(a >= 0 && a <= 9 && b >= 0 && b <= 11);
            break;
        case 7:
            CheckName(KyuseiDll(kind, &a));
            if (kind >= 1 && kind <= 3)
                FUZZ_CHECK(a >= 0 && a <= 8);
            break;
        }
    }
    return 0;
}
