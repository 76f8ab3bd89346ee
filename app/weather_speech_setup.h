// The forecast and the speech in the running program, over the settings
// they read.
#pragma once

#include "weather_speech/speech_player.h"
#include "weather_speech/weather_forecast.h"

#include <memory>

namespace veltra {

class IClock;
class IProgramShell;
class TDaySource;
class TSettingsStore;

struct TWeatherSpeech {
    std::unique_ptr<TWeatherForecast> Forecast;
    std::unique_ptr<TSpeech> Speech;
};

// Creates both, following `settings`; the program connects the settings
// dialog to the forecast. The first forecast is asked for by
// Forecast->StartUp().
std::unique_ptr<TWeatherSpeech> SetUpWeatherAndSpeech(IClock &clock, IProgramShell &shell, const QString &folda,
                                                      const QString &dataFolda, const TSettingsStore &settings);

// The summary's inputs for a day as the editor opens it: `editorText` is what
// the editor shows (in dated mode the every-year text above the dated one).
TSpeechDay SpeechDayOf(const TDaySource &days, TDateTime date, bool yearly, const QString &editorText);

} // namespace veltra
