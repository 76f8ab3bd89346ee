// Wires the forecast and the speech into the running program: the
// controller's tick and entry points, the settings they read.
#pragma once

#include "weather_speech/speech_player.h"
#include "weather_speech/weather_forecast.h"

#include <memory>

namespace veltra {

class TVeltraMainForm;
class TVeltraConfigForm;

struct TWeatherSpeech {
    std::unique_ptr<TWeatherForecast> Forecast;
    std::unique_ptr<TSpeech> Speech;
};

// Creates both, assigns Windows.WeatherTick, WeatherPicture and SpeakDay,
// keeps the controller's copy of the forecast's days for the day information,
// and starts the first forecast when an address is set.
std::unique_ptr<TWeatherSpeech> SetUpWeatherAndSpeech(TVeltraMainForm &mainForm, TVeltraConfigForm &configForm);

// The summary's inputs for a day as the editor opens it: `editorText` is what
// the editor shows (in dated mode the every-year text above the dated one).
TSpeechDay SpeechDayOf(TVeltraMainForm &mainForm, TDateTime date, bool yearly, const QString &editorText);

} // namespace veltra
