// What the program knows of a day, for the windows that show one: the
// schedule store, the almanac, the forecast (read from the forecast itself)
// and the settings that say which forecast.
#pragma once

#include "model/day_source.h"
#include "model/weather_data.h"

namespace veltra {

class IClock;
class TDayEvents;
class TScheduleStore;
class TSettingsStore;
class TWeatherForecast;

class TDaySource final : public IDaySource {
public:
    // `forecast` may be null: a program without one.
    TDaySource(const TScheduleStore *store, IClock &clock, const TSettingsStore &settings,
               const TWeatherForecast *forecast, const TDayEvents *events = nullptr);

    TScheduleStore *Store() const override { return FStore; }
    TDayCellData DayCell(TDateTime d) const override;
    // With what the popup says beside the forecast's own words: the source
    // under a text, why a coming day has none.
    TDayInfo DayInfo(TDateTime d) const override;
    QImage WeatherPicture(int index) const override;
    std::vector<TEventOccurrence> DayEvents(TDateTime d) const override;

    // The forecast's own words only, as the speech and the editor say them.
    TDayInfo PlainDayInfo(TDateTime d) const;
    // The same over given forecast days.
    TDayInfo PlainDayInfo(TDateTime d, const TWeatherDataArray &forecast) const;

private:
    TScheduleStore *FStore;
    IClock &FClock;
    const TSettingsStore &FSettings;
    const TWeatherForecast *FForecast;
    const TDayEvents *FEvents;
};

} // namespace veltra
