/*
 * Turns almanac index numbers into display names and picks one day's forecast out of the weather
 * entries, keeping no state between calls; a failed look-up gives an empty text, not an error.
 */
#include "rules/almanac_names.h"

#include <array>
#include <cmath>

namespace veltra {
namespace {

// Position is the index, so the order must stay: 0 gives 土用, 26 gives 半夏生.
constexpr std::array<const char *, 27> kSekkiNames{
    "土用", "立春", "雨水", "啓蟄", "春分", "清明", "穀雨", "立夏", "小満", "芒種", "夏至", "小暑", "大暑",  "立秋",
    "処暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至", "小寒", "大寒", "入梅", "半夏生"};

constexpr std::array<const char *, 6> kRokuyoNames{"先勝", "友引", "先負", "仏滅", "大安", "赤口"};

} // namespace

std::string SekkiName(int index)
{
    if (index < 0 || index >= static_cast<int>(kSekkiNames.size()))
        return {};
    return kSekkiNames[index];
}

std::string RokuyoName(int index)
{
    // Also catches the -1 that GetRokuyo starts from.
    if (index < 0 || index >= static_cast<int>(kRokuyoNames.size()))
        return {};
    return kRokuyoNames[index];
}

void FindForecast(TDateTime date, const std::string &weatherUrl, const TWeatherDataArray &weatherData,
                  std::string &weather, int &balloonImageIndex)
{
    weather.clear();
    if (weatherUrl.empty())
        return;
    // Entries are compared for exact equality, so the time of day must go: 45000.75 looks for
    // 45000.
    const TDateTime day = std::floor(date);
    for (std::size_t i = 0; i < weatherData.size(); ++i) {
        if (weatherData[i].Date != day)
            continue;
        if (!weatherData[i].Str.empty()) {
            weather = weatherData[i].Str;
            balloonImageIndex = static_cast<int>(i);
        }
        return;
    }
}

} // namespace veltra
