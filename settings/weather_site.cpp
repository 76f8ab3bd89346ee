#include "settings/weather_site.h"

#include "settings/ini_file.h"

namespace veltra {

TWeatherSite ReadWeatherSite(const TIniFile &ini)
{
    TWeatherSite site;
    site.Name = Read(ini, kWeatherSiteName);
    site.ForecastPrefix = Read(ini, kWeatherSiteForecastPrefix);
    site.OldForecastPrefix = Read(ini, kWeatherSiteOldForecastPrefix);
    site.TopAddress = Read(ini, kWeatherSiteTopAddress);
    return site;
}

std::string SetWeatherURL(const std::string &entered, const TWeatherSite &site)
{
    const std::string &prefix = site.ForecastPrefix;
    if (prefix.empty() || entered.compare(0, prefix.size(), prefix) != 0)
        return {};
    int slashes = 0;
    for (std::size_t i = prefix.size(); i < entered.size(); ++i) {
        if (entered[i] == '/' && ++slashes == 4)
            return entered.substr(0, i + 1);
    }
    return {};
}

std::string ConvertOldWeatherURL(const std::string &stored, const TWeatherSite &site, bool &changed)
{
    changed = false;
    const std::string &oldPrefix = site.OldForecastPrefix;
    const std::string &prefix = site.ForecastPrefix;
    // When the old prefix is a leading part of the new one, an address already
    // rewritten still starts with the old prefix: it must stay as it is, or it
    // grows by one more segment at every start.
    if (oldPrefix.empty() || !stored.starts_with(oldPrefix) || (!prefix.empty() && stored.starts_with(prefix)))
        return stored;
    std::string text = prefix + stored.substr(oldPrefix.size());
    // The old pages named the place as "area-city.html"; only the part after
    // the prefix is looked at, so a prefix with a dash stays whole.
    if (const auto dash = text.find('-', prefix.size()); dash != std::string::npos)
        text = text.substr(0, dash) + "/";
    changed = true;
    return text;
}

std::string WeatherSiteAddress(const std::string &entered, const TWeatherSite &site)
{
    if (!SetWeatherURL(entered, site).empty()) {
        const auto first = entered.find_first_not_of(" \t\r\n");
        const auto last = entered.find_last_not_of(" \t\r\n");
        return first == std::string::npos ? std::string() : entered.substr(first, last - first + 1);
    }
    return site.TopAddress;
}

} // namespace veltra
