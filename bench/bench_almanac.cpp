// What one call of each almanac export costs, through the shared library as
// the program calls it.
#include "hoshimi.h"

#include <benchmark/benchmark.h>

namespace {

// A year of days, so that calls do not repeat one date.
void SetDay(int i)
{
    static const int MonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0, day = i % 366;
    while (day >= MonthDays[month])
        day -= MonthDays[month++];
    int solarMonth;
    SetdataDll(35.6895, 139.6917, 0, 2024, month + 1, day + 1, &solarMonth);
}

void BM_SetdataDll(benchmark::State &state)
{
    int i = 0, solarMonth;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SetdataDll(0, 0, 0, 2024, 1 + i % 12, 1 + i % 28, &solarMonth));
        ++i;
    }
}
BENCHMARK(BM_SetdataDll);

void BM_RokuyoDll(benchmark::State &state)
{
    int i = 0, month, day, rokuyo;
    for (auto _ : state) {
        state.PauseTiming();
        SetDay(i++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RokuyoDll(&month, &day, &rokuyo));
    }
}
BENCHMARK(BM_RokuyoDll)->Unit(benchmark::kMicrosecond);

// One rokuyo in each year after `year`, none of which a call has asked for
// before: each iteration makes a year's tables.
void RokuyoOfUnaskedYears(benchmark::State &state, int &year)
{
    int month, day, rokuyo, solarMonth;
    for (auto _ : state) {
        SetdataDll(0, 0, 0, ++year, 6, 1, &solarMonth);
        benchmark::DoNotOptimize(RokuyoDll(&month, &day, &rokuyo));
    }
}

// A year no call has asked for before, among the years around the present
// (each process meets a few of them: the months shown, the day popup).
void BM_RokuyoDllUnaskedNearYear(benchmark::State &state)
{
    static int year = 1799;
    RokuyoOfUnaskedYears(state, year);
}
// Years 1800-1979: none of them is asked by the benchmarks before it.
BENCHMARK(BM_RokuyoDllUnaskedNearYear)->Unit(benchmark::kMicrosecond)->Iterations(180);

// A month view as the program draws it: one date set and one rokuyo per day,
// the years changing from call to call.
void BM_RokuyoDllAcrossYears(benchmark::State &state)
{
    int i = 0, month, day, rokuyo, solarMonth;
    for (auto _ : state) {
        SetdataDll(0, 0, 0, 1990 + i % 60, 1 + i % 12, 1 + i % 28, &solarMonth);
        ++i;
        benchmark::DoNotOptimize(RokuyoDll(&month, &day, &rokuyo));
    }
}
BENCHMARK(BM_RokuyoDllAcrossYears)->Unit(benchmark::kMicrosecond);

// A year no call has asked for before: the tables are made once for it
// (unpacked from the stored ones for the years 1 to 9999).
void BM_RokuyoDllUnaskedYear(benchmark::State &state)
{
    static int year = 3000;
    RokuyoOfUnaskedYears(state, year);
}
BENCHMARK(BM_RokuyoDllUnaskedYear)->Unit(benchmark::kMicrosecond)->Iterations(200);

// A year past the stored ones, whose tables are computed: what a year cost
// before they were stored.
void BM_RokuyoDllUnstoredYear(benchmark::State &state)
{
    static int year = 10000;
    RokuyoOfUnaskedYears(state, year);
}
BENCHMARK(BM_RokuyoDllUnstoredYear)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_SekkiDll(benchmark::State &state)
{
    int i = 0, term;
    double hour, longitude;
    for (auto _ : state) {
        state.PauseTiming();
        SetDay(i++);
        state.ResumeTiming();
        benchmark::DoNotOptimize(SekkiDll(&term, &hour, &longitude));
    }
}
BENCHMARK(BM_SekkiDll);

void BM_SunDll(benchmark::State &state)
{
    int i = 0;
    double hour, angle;
    for (auto _ : state) {
        state.PauseTiming();
        SetDay(i++);
        state.ResumeTiming();
        SunDll(1 + i % 5, &hour, &angle);
        benchmark::DoNotOptimize(hour);
    }
}
BENCHMARK(BM_SunDll)->Unit(benchmark::kMicrosecond);

void BM_MoonDll(benchmark::State &state)
{
    int i = 0;
    double hour, angle;
    for (auto _ : state) {
        state.PauseTiming();
        SetDay(i++);
        state.ResumeTiming();
        MoonDll(1 + i % 3, &hour, &angle);
        benchmark::DoNotOptimize(hour);
    }
}
BENCHMARK(BM_MoonDll)->Unit(benchmark::kMicrosecond);

} // namespace
