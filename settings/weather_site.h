// Where the forecast comes from. The weather site is an outside service, so
// its identity is a setting ("WeatherSite" section of Config.ini) rather
// than part of the program; the defaults below are placeholders a person
// replaces with the site whose forecast pages they use.
#pragma once

#include "settings/config_keys.h"

#include <string>

namespace veltra {

struct TWeatherSite {
    std::string Name{*kWeatherSiteName.Default};
    std::string ForecastPrefix{*kWeatherSiteForecastPrefix.Default};
    std::string OldForecastPrefix{*kWeatherSiteOldForecastPrefix.Default};
    std::string TopAddress{*kWeatherSiteTopAddress.Default};
    bool operator==(const TWeatherSite &) const = default;
};

// The site as the settings file names it; missing keys keep the defaults.
TWeatherSite ReadWeatherSite(const TIniFile &ini);

// The forecast page address of what the person entered: the prefix and the
// first four path segments, or an empty text when the entry is not one of
// the site's forecast pages.
std::string SetWeatherURL(const std::string &entered, const TWeatherSite &site);

// An address stored in the older form, rewritten to the current one; any
// other text comes back unchanged. `changed` tells whether it was rewritten.
std::string ConvertOldWeatherURL(const std::string &stored, const TWeatherSite &site, bool &changed);

// What the weather-site link opens: the entered forecast address when it is
// one of the site's forecast pages, else the site's top page.
std::string WeatherSiteAddress(const std::string &entered, const TWeatherSite &site);

} // namespace veltra
