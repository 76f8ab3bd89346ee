/*
 * Gathers what is known of one day from the store, the events, the almanac and the forecast.
 * PlainDayInfo gives the bare texts, and DayInfo builds on it, adding the credit or the reason for
 * a missing forecast. Store, forecast and events may each be null and then give empty results.
 */
#include "app/day_source.h"

#include "platform/clock.h"
#include "rules/almanac_lookup.h"
#include "schedules/day_cell_source.h"
#include "schedules/day_events.h"
#include "schedules/schedule_store.h"
#include "settings/jma_place.h"
#include "settings/settings_store.h"
#include "weather_speech/weather_forecast.h"

#include <QImage>

#include <cmath>

namespace veltra {

TDaySource::TDaySource(const TScheduleStore *store, IClock &clock, const TSettingsStore &settings,
                       const TWeatherForecast *forecast, const TDayEvents *events)
    : FStore(const_cast<TScheduleStore *>(store)), FClock(clock), FSettings(settings), FForecast(forecast),
      FEvents(events)
{
}

TDayCellData TDaySource::DayCell(TDateTime d) const
{
    // Without a store the cell is empty, even when there are events for the day.
    return FStore ? DayCellFromStore(*FStore, d, DayEvents(d)) : TDayCellData{};
}

std::vector<TEventOccurrence> TDaySource::DayEvents(TDateTime d) const
{
    return FEvents ? FEvents->On(d) : std::vector<TEventOccurrence>{};
}

TDayInfo TDaySource::PlainDayInfo(TDateTime d, const TWeatherDataArray &forecast) const
{
    const TForecastSettings &f = FSettings.Current().Forecast;
    // Built from the settings at each call, so a changed place or source counts from the next call
    // on.
    const std::string url = ForecastAddress(f.Source, f.Place, f.Address);
    return GetDayInfo(d, url, forecast);
}

TDayInfo TDaySource::PlainDayInfo(TDateTime d) const
{
    static const TWeatherDataArray none{};
    return PlainDayInfo(d, FForecast ? FForecast->Data() : none);
}

TDayInfo TDaySource::DayInfo(TDateTime d) const
{
    TDayInfo info = PlainDayInfo(d);
    if (!FForecast)
        return info;
    // Only the popup tells why a coming day has no forecast, and names the
    // source; the speech and the editor keep to the forecast's own words.
    if (!info.Weather.empty()) {
        if (!FForecast->Credit().empty())
            info.Weather += "\r\n" + FForecast->Credit();
        return info;
    }
    // Both sides are cut to whole days, so today gives 0 at any hour; the status appears for 0 to
    // 9 days ahead, not for past days.
    const double ahead = std::floor(d) - std::floor(FClock.Now());
    const QString status = WeatherStatusText(FForecast->Status());
    if (ahead >= 0 && ahead < 10 && !status.isEmpty())
        info.Weather = status.toStdString();
    return info;
}

QImage TDaySource::WeatherPicture(int index) const
{
    return FForecast ? FForecast->Picture(index) : QImage();
}

} // namespace veltra
