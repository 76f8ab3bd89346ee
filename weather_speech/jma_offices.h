// The national weather service's forecast offices, and where the forecast of
// a place comes from.
#pragma once

#include "model/jma_place.h"

#include <span>
#include <string>
#include <string_view>

namespace veltra {

// The 57 forecast offices, north to south.
std::span<const TJmaOffice> JmaOffices();
// The office's name, or an empty text for a code that is not an office.
std::string_view JmaOfficeName(std::string_view code);

// The office's document, BaseAddress + Office + ".json"; empty when no office
// is chosen, the office is not one of the list, or the address is not a web
// address.
std::string JmaDocumentAddress(const TJmaPlace &place);
// The address a day's forecast comes from: the office's document for the
// service, else the forecast page entered for the weather site.
std::string ForecastAddress(TWeatherSource source, const TJmaPlace &place, const std::string &siteAddress);

} // namespace veltra
