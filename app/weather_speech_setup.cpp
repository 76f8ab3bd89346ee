/*
 * Builds the forecast and speech objects and gathers what speech is told about one day. The
 * forecast gets its address, source and place as callbacks that read the current settings when
 * called, so a later change shows at the next call. These callbacks and the message one hold
 * references: the settings object and the shell must outlive the returned pair.
 */
#include "app/weather_speech_setup.h"

#include "app/day_source.h"
#include "model/program_shell.h"
#include "platform/message_box.h"
#include "platform/network_watch.h"
#include "settings/settings_store.h"

namespace veltra {

TSpeechDay SpeechDayOf(const TDaySource &days, TDateTime date, bool yearly, const QString &editorText)
{
    TSpeechDay day;
    int y = 0;
    DecodeDate(date, y, day.Month, day.Day);
    day.Yearly = yearly;
    // A yearly entry has no single year to look up, so for 3 May only month 5, day 3, the flag and
    // the text are filled in.
    if (!yearly) {
        const TDayInfo info = days.PlainDayInfo(date);
        day.Sekki = info.Sekki;
        day.Rokuyo = info.Rokuyo;
        day.Weather = info.Weather;
        day.Holiday = info.Holiday;
    }
    day.EditorText = editorText.toStdString();
    return day;
}

std::unique_ptr<TWeatherSpeech> SetUpWeatherAndSpeech(IClock &clock, IProgramShell &shell, const QString &folda,
                                                      const QString &dataFolda, const TSettingsStore &settings)
{
    auto ws = std::make_unique<TWeatherSpeech>();
    auto show = [&shell](const QString &text) { shell.ShowMessage(text); };
    auto showError = [](const QString &text) { ShowMessageBox(text, TMessageKind::Critical); };

    // The settings object read the site with the other settings.
    TWeatherForecastHost host{
        clock,
        dataFolda,
        settings.Current().Forecast.Site,
        [&settings] { return QString::fromStdString(settings.Current().Forecast.Address); },
        show,
        showError,
    };
    // `host` is spent after this move; `show` was copied into it and stays usable for the speech
    // below.
    ws->Forecast = std::make_unique<TWeatherForecast>(std::move(host));
    TWeatherForecast *forecast = ws->Forecast.get();
    // The settings object holds the source and place the forecast uses; the
    // dialog changes them only when it closes.
    forecast->UseJmaSource([&settings] { return settings.Current().Forecast.Source; },
                           [&settings] { return settings.Current().Forecast.Place; });
    forecast->WatchNetwork([] { return CreateNetworkWatch(); });
    ws->Speech = std::make_unique<TSpeech>(folda, dataFolda, show);
    return ws;
}

} // namespace veltra
