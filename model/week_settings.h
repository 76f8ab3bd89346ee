// The weekly holiday settings: first weekday, weekday notation and the
// weekdays kept as holidays every week, in given weeks or as a part.
#pragma once

#include <array>

namespace veltra {

struct TWeekSettings {
    int StartOfWeek = 0;
    int WeekDayMode = 1;
    std::array<bool, 7> HolidayAll{true, false, false, false, false, false, true};
    std::array<bool, 5> HolidayNumberOf{};
    std::array<bool, 7> HolidayPartOf{};
    bool operator==(const TWeekSettings &) const = default;
};

} // namespace veltra
