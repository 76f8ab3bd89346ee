// What one save of a day costs in a data folder of 1,000, 10,000 and
// 100,000 schedule lines (one line a day), beside an empty one, and what
// reading the whole store again costs (the file watch did that after every
// save). Only the store's oldest calls are used, so that the same source
// builds on an earlier revision for bench/scale_figures.sh.
#include "schedules/schedule_store.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using namespace veltra;
namespace fs = std::filesystem;

// The folder as the program leaves it, written straight (no safe
// replacement per file), one dated entry a day from 1990 on.
std::string FolderOf(long lines)
{
    static std::map<long, std::string> made;
    if (const auto it = made.find(lines); it != made.end())
        return it->second;
    const fs::path root = fs::temp_directory_path() / ("veltra-bench-scale-" + std::to_string(lines));
    std::string data = DataFolderOf(root.string());
    // Made once: the saves leave the folder as large as it was.
    if (fs::exists(root / "made")) {
        made.emplace(lines, data);
        return data;
    }
    fs::remove_all(root);
    CreateDataFolder(data);
    std::string ini = "[Schedule]\r\nIsAlarm=1\r\nCount=";
    std::string records;
    const TDateTime first = EncodeDate(1990, 1, 1);
    int recordCount = 0, lastMonth = -1, entry = 0;
    std::string section;
    auto flush = [&] {
        if (!section.empty())
            records += section;
        section.clear();
    };
    for (long n = 0; n < lines; ++n) {
        const TDateTime d = first + static_cast<double>(n);
        int y, m, day;
        DecodeDate(d, y, m, day);
        if (y * 12 + m != lastMonth) {
            flush();
            lastMonth = y * 12 + m;
            entry = 0;
            char head[80];
            std::snprintf(head, sizeof head, "[Schedule%d]\r\nMonth=%04d/%02d/01\r\nDateCount=%d\r\n", recordCount++, y,
                          m, DaysInMonth(y, m));
            section = head;
        }
        char keys[160];
        std::snprintf(keys, sizeof keys, "Date%d=%04d/%02d/%02d\r\nMarkNo%d=0\r\nDayBackColor%d=-1\r\n", entry, y, m,
                      day, entry, entry);
        section += keys;
        ++entry;
        char name[32];
        std::snprintf(name, sizeof name, "/%04d_%02d_%02d.txt", y, m, day);
        std::ofstream(ScheduleFolderPath(data) + name, std::ios::binary) << "[10:00] meeting " << n << "\r\n";
    }
    flush();
    ini += std::to_string(recordCount) + "\r\n" + records;
    std::ofstream(ConfigIniPath(data), std::ios::binary) << ini;
    std::ofstream(root / "made") << "";
    made.emplace(lines, data);
    return data;
}

TScheduleStore LoadedStore(const std::string &data)
{
    TScheduleStore store(data);
    store.Load(TIniFile(ConfigIniPath(data)));
    return store;
}

// A day in the middle of the folder's days, saved with one text and then
// the other: the text file and "Config.ini" change every time.
void BM_SaveDay(benchmark::State &state)
{
    const long lines = state.range(0);
    const std::string data = FolderOf(lines);
    TScheduleStore store = LoadedStore(data);
    const long middle = lines / 2;
    const TDateTime day = EncodeDate(1990, 1, 1) + static_cast<double>(middle);
    long n = 0;
    for (auto _ : state)
        store.SaveDayEntry(day, ++n % 2 ? "[10:00] moved" : "[11:00] moved again", 0, -1);
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_SaveDay)->Arg(0)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadWholeStore(benchmark::State &state)
{
    const std::string data = FolderOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadedStore(data));
}
BENCHMARK(BM_LoadWholeStore)->Arg(0)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
