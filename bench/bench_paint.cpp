// Every repaint of a month grid recomputes every cell from the stores, the
// holiday rules and the almanac; this measures twelve full grids. Run with
// QT_QPA_PLATFORM=offscreen.
#include "schedules/day_cell_source.h"
#include "calendar_window/day_memo.h"
#include "calendar_window/month_grid.h"
#include "rules/holidays.h"
#include "schedules/schedule_store.h"
#include "rules/almanac_lookup.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace veltra {
namespace {

const TDateTime kFirst = EncodeDate(2026, 1, 1);

// A busy year: every day of 2026 has a dated entry with three lines, a mark
// and a colour on every third day; a yearly entry on every 5th of a month.
std::unique_ptr<TScheduleStore> BusyStore()
{
    auto store = std::make_unique<TScheduleStore>("/nonexistent");
    for (int m = 1; m <= 12; ++m) {
        TSchedule r;
        r.Index = m - 1;
        r.Month = EncodeDate(2026, m, 1);
        for (int d = 1; d <= DaysInMonth(2026, m); ++d) {
            r.EntryNo.push_back(d);
            r.Date.push_back(EncodeDate(2026, m, d));
            r.SL.push_back({"会議 10:00 本社", "資料の準備", "電話"});
            r.MarkNo.push_back(d % 6);
            r.DayBackColor.push_back(d % 3 == 0 ? 0x80C0FF : -1);
            r.Encoding.push_back(TTextEncoding::Cp932);
        }
        store->Schedule.push_back(std::move(r));
        TAllwaysSchedule y;
        y.Month = static_cast<std::uint16_t>(m);
        y.Day = 5;
        y.SL = {"毎月の定例"};
        y.MarkNo = 1;
        store->AllwaysSchedule.push_back(y);
    }
    return store;
}

enum class TSekkiMode { None, EveryCell, Remembered };

std::string LookUpSekki(TDateTime date)
{
    return veltra::GetSekki(date);
}

class TBenchHost final : public ICalendarGridHost {
public:
    explicit TBenchHost(TSekkiMode sekki) : Sekki(sekki), Store(BusyStore()) {}
    TSekkiMode Sekki;
    mutable TDayMemo Memo{LookUpSekki};
    std::unique_ptr<TScheduleStore> Store;
    TWeekSettings Week;
    bool IsStart() const override { return false; }
    const TWeekSettings &WeekSettings() const override { return Week; }
    TColor HolidayTextColor(int) const override { return 8548821; }
    TColor NoHolidayTextColor(int) const override { return 12042541; }
    bool TextBackColorOpaque() const override { return true; }
    TDateTime Today() const override { return EncodeDate(2026, 3, 18); }
    bool IsBlinkDay(TDateTime date, bool &inverted) const override
    {
        inverted = true;
        return date == EncodeDate(2026, 3, 20);
    }
    TDayCellData DayCell(TDateTime date) const override { return DayCellFromStore(*Store, date); }
    bool IsHoliday(TDateTime date, std::string &name) const override { return veltra::IsHoliday(date, name); }
    std::string GetSekki(TDateTime date) const override
    {
        switch (Sekki) {
        case TSekkiMode::EveryCell:
            return LookUpSekki(date);
        case TSekkiMode::Remembered:
            return Memo.Get(date);
        case TSekkiMode::None:
            break;
        }
        return {};
    }
};

void PaintTwelve(benchmark::State &state, TSekkiMode sekki, int scale = 1, bool clear = false)
{
    TBenchHost host(sekki);
    std::vector<std::unique_ptr<TplCalendarFormCalendar>> grids;
    for (int n = 0; n < 12; ++n) {
        auto g = std::make_unique<TplCalendarFormCalendar>();
        g->SetHost(&host);
        g->CalNo = n + 1;
        g->SetColor(10757677);
        g->SetClearBackground(clear);
        QFont f;
        f.setPointSize(20);
        f.setBold(true);
        g->SetGridFont(f);
        g->resize(490, 455); // the grid of a 500 x 500 window
        g->SetDate(EncodeDate(2026, n + 1, DaysInMonth(2026, n + 1)));
        grids.push_back(std::move(g));
    }
    // On a screen of scale 2 the same grids cover four times the pixels.
    QImage image(490 * scale, 455 * scale, clear ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    for (auto _ : state) {
        for (auto &g : grids) {
            QPainter p(&image);
            g->PaintAllCells(p);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

// As the program paints: solar terms remembered per day after the first paint.
void BM_PaintTwelveGrids(benchmark::State &state)
{
    PaintTwelve(state, TSekkiMode::Remembered);
}
BENCHMARK(BM_PaintTwelveGrids)->Unit(benchmark::kMillisecond);

void BM_PaintTwelveGrids2x(benchmark::State &state)
{
    PaintTwelve(state, TSekkiMode::Remembered, 2);
}
BENCHMARK(BM_PaintTwelveGrids2x)->Unit(benchmark::kMillisecond);

// With an alpha channel, as under a compositor: the grid colour left clear.
void BM_PaintTwelveGridsClear(benchmark::State &state)
{
    PaintTwelve(state, TSekkiMode::Remembered, 1, true);
}
BENCHMARK(BM_PaintTwelveGridsClear)->Unit(benchmark::kMillisecond);

// Asking the almanac for every cell of every paint.
void BM_PaintTwelveGridsSekkiEveryCell(benchmark::State &state)
{
    PaintTwelve(state, TSekkiMode::EveryCell);
}
BENCHMARK(BM_PaintTwelveGridsSekkiEveryCell)->Unit(benchmark::kMillisecond);

// Without the almanac, to show what the solar terms cost.
void BM_PaintTwelveGridsWithoutSekki(benchmark::State &state)
{
    PaintTwelve(state, TSekkiMode::None);
}
BENCHMARK(BM_PaintTwelveGridsWithoutSekki)->Unit(benchmark::kMillisecond);

void BM_GetSekkiYear(benchmark::State &state)
{
    for (auto _ : state)
        for (int i = 0; i < 365; ++i)
            benchmark::DoNotOptimize(veltra::GetSekki(kFirst + i));
}
BENCHMARK(BM_GetSekkiYear)->Unit(benchmark::kMillisecond);

void BM_DayCellsYear(benchmark::State &state)
{
    const auto store = BusyStore();
    for (auto _ : state)
        for (int i = 0; i < 365; ++i)
            benchmark::DoNotOptimize(DayCellFromStore(*store, kFirst + i));
}
BENCHMARK(BM_DayCellsYear)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace veltra

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
