// The rules behind the popup menu that need no widget: which items each
// opener sets, the alpha a month gets back, the addresses the menu opens and
// the clock's text format. The controller only copies these onto its items.
#pragma once

#include "platform/date_time.h"

#include <optional>
#include <string>

namespace veltra {

enum class TMenuOpener { Tray, Header, Grid };

// An unset field leaves the item as the last opening left it.
struct TMenuItemState {
    std::optional<std::string> Caption;
    std::optional<bool> Enabled;
    std::optional<bool> Checked;
};

// Where the menu was opened: the calendar and, on a grid, the day under the
// cursor (Day 0 on a weekday name, an empty cell or the grid's margin).
struct TMenuPlace {
    int CalNo = 0;
    int Year = 0, Month = 0, Day = 0;
    bool Transparent = false; // the month's see-through flag
    int CurrentAlpha = 0;     // the month's alpha when nothing raises it
    int ShowTimeCalendarNo = 0;
};

struct TMenuPreparation {
    TMenuItemState WhatDay, EditSchedule, TransparentColor, NoTransparentColor, ShowTime;
    std::optional<int> ActiveCalFormNo, ScheduleFormNo;
    std::optional<TDateTime> TempScheduleDate;
};

TMenuPreparation PrepareMenu(TMenuOpener opener, const TMenuPlace &place);

// Item n of the count sub-menu: the number alone, one key each: 1-9 on
// their digit, 10 on its 0; 11 and 12 would share a key with 1 and 2, so
// they have none and are reached with the arrow keys.
std::string CountItemCaption(int n);

// The encyclopedia's article of a day: base + "/wiki/" + "5月3日", the page
// name percent-encoded as a browser would send it anyway.
std::string WhatDayAddress(const std::string &articleBase, int month, int day);

// Digits only, "HH:mm:ss" when the locale writes its hour with two digits and
// "H:mm:ss" otherwise: the label is sized for "00:00:00", and a locale's own
// long format may carry words ("19時15分1…") that do not fit.
std::string ClockTimeFormat(const std::string &localeLongTimeFormat);

} // namespace veltra
