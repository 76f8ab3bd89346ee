// A search over ten years of daily schedules, three lines a day, must answer
// without a wait a person would notice; the sort of many hits with it.
#include "schedules/schedule_search.h"
#include "schedules/schedule_store.h"

#include <benchmark/benchmark.h>

namespace {

using namespace veltra;

// Built in memory: the search reads only the records, and writing ten
// thousand files through the safe replacement would measure the disk.
TScheduleStore TenYears()
{
    TScheduleStore store("/nonexistent");
    const char *places[] = {"東京", "大阪", "名古屋", "札幌", "福岡"};
    const char *kinds[] = {"会議", "打合せ", "Review", "歯医者", "出張"};
    int n = 0;
    for (int year = 2016; year < 2026; ++year) {
        for (int month = 1; month <= 12; ++month) {
            TSchedule r;
            r.Index = static_cast<std::int32_t>(store.Schedule.size());
            r.Month = EncodeDate(year, month, 1);
            for (int day = 1; day <= DaysInMonth(year, month); ++day, ++n) {
                r.EntryNo.push_back(day - 1);
                r.Date.push_back(EncodeDate(year, month, day));
                r.SL.push_back({std::string("[") + std::to_string(9 + n % 9) + ":00] " + kinds[n % 5] + " " +
                                    places[n % 5 == 0 ? (n / 5) % 5 : n % 5],
                                "資料の準備と確認 http://example.jp/" + std::to_string(n), "メモ: 特になし"});
                r.MarkNo.push_back(0);
                r.DayBackColor.push_back(-1);
                r.Encoding.push_back(TTextEncoding::Cp932);
            }
            r.DateCount = static_cast<std::int32_t>(r.Date.size());
            store.Schedule.push_back(std::move(r));
        }
    }
    store.ScheduleCount = static_cast<std::int32_t>(store.Schedule.size());
    return store;
}

const TScheduleStore &Store()
{
    static const TScheduleStore store = TenYears();
    return store;
}

void BM_SearchTwoWords(benchmark::State &state)
{
    const auto words = SearchWords("会議　東京");
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchSchedules(Store(), words, 2026));
}
BENCHMARK(BM_SearchTwoWords)->Unit(benchmark::kMillisecond);

void BM_SearchCaseFolded(benchmark::State &state)
{
    const auto words = SearchWords("REVIEW");
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchSchedules(Store(), words, 2026));
}
BENCHMARK(BM_SearchCaseFolded)->Unit(benchmark::kMillisecond);

// Every day has a line with "example": 3653 hits to order.
void BM_SearchAndSortManyHits(benchmark::State &state)
{
    const auto words = SearchWords("example");
    for (auto _ : state) {
        auto hits = SearchSchedules(Store(), words, 2026);
        SortSearchHits(hits, true);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_SearchAndSortManyHits)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
