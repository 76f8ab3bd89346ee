#include "app/weather_speech_setup.h"

#include "app/main_form.h"
#include "settings_dialog/config_form.h"
#include "platform/message_box.h"
#include "platform/network_watch.h"
#include "schedules/schedule_store.h"

namespace veltra {

TSpeechDay SpeechDayOf(TVeltraMainForm &mainForm, TDateTime date, bool yearly, const QString &editorText)
{
    TSpeechDay day;
    int y = 0;
    DecodeDate(date, y, day.Month, day.Day);
    day.Yearly = yearly;
    if (!yearly) {
        const TDayInfo info = mainForm.GetDayInfo(date);
        day.Sekki = info.Sekki;
        day.Rokuyo = info.Rokuyo;
        day.Weather = info.Weather;
        day.Holiday = info.Holiday;
    }
    day.EditorText = editorText.toStdString();
    return day;
}

std::unique_ptr<TWeatherSpeech> SetUpWeatherAndSpeech(TVeltraMainForm &mainForm, TVeltraConfigForm &configForm)
{
    auto ws = std::make_unique<TWeatherSpeech>();
    // The settings object read the site with the other settings.
    TSettingsStore &settings = mainForm.Settings;
    const TWeatherSite site = settings.Current().Forecast.Site;
    auto show = [&mainForm](const QString &text) { mainForm.ShowMessage(text); };
    auto showError = [](const QString &text) { ShowMessageBox(text, TMessageKind::Critical); };

    TWeatherForecastHost host{
        mainForm.Clock, mainForm.DataFolda,
        site,           [&settings] { return QString::fromStdString(settings.Current().Forecast.Address); },
        show,           showError,
    };
    ws->Forecast = std::make_unique<TWeatherForecast>(std::move(host));
    TWeatherForecast *forecast = ws->Forecast.get();
    mainForm.Windows.WeatherTick = [forecast] { forecast->Tick(); };
    mainForm.Windows.WeatherPicture = [forecast](int index) { return forecast->Picture(index); };
    // The day information reads the texts from the controller's copy.
    QObject::connect(forecast, &TWeatherForecast::ForecastChanged, &mainForm,
                     [&mainForm](const TWeatherDataArray &data) { mainForm.WeatherData = data; });
    // The settings object holds the source and place the forecast uses; the
    // dialog changes them only when it closes.
    forecast->UseJmaSource([&settings] { return settings.Current().Forecast.Source; },
                           [&settings] { return settings.Current().Forecast.Place; });
    forecast->WatchNetwork([] { return CreateNetworkWatch(); });
    configForm.LookUpJmaAreas = [forecast, &configForm](const QString &office) {
        forecast->LookUpAreas(office, [&configForm](const QString &o, const std::vector<TJmaArea> &areas) {
            configForm.ShowJmaAreas(o, areas);
        });
    };
    auto keepStatus = [&mainForm, forecast] {
        mainForm.WeatherStatus = WeatherStatusText(forecast->Status());
        mainForm.WeatherCredit = forecast->UsesJma() ? "出典：気象庁" : "";
    };
    QObject::connect(forecast, &TWeatherForecast::StatusChanged, &mainForm, keepStatus);
    QObject::connect(forecast, &TWeatherForecast::ForecastChanged, &mainForm, keepStatus);
    // A changed address is fetched when the settings dialog closes.
    configForm.GetWeather = [forecast] { forecast->AddressChanged(); };
    // The settings dialog names the forecast's place under its address field.
    QObject::connect(forecast, &TWeatherForecast::PlaceCaptionChanged, &configForm,
                     &TVeltraConfigForm::ShowWeatherCaption);

    ws->Speech = std::make_unique<TSpeech>(mainForm.Folda, mainForm.DataFolda, show);
    TSpeech *speech = ws->Speech.get();
    mainForm.Windows.SpeakDay = [&mainForm, &settings, speech](TDateTime date, bool yearly, const QString &editorText) {
        if (settings.Current().SpeakPlan)
            speech->Speak(SpeechDayOf(mainForm, date, yearly, editorText));
    };

    forecast->StartUp();
    return ws;
}

} // namespace veltra
