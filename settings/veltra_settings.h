// The program's settings as one value: what "Config.ini" and "Font.dat" say
// about the months shown, the looks, the weeks, the alarms, the forecast and
// the CalDAV account. Read here through the key table; TSettingsStore holds
// the value while the program runs.
#pragma once

#include "model/alarm_settings.h"
#include "model/jma_place.h"
#include "model/week_settings.h"
#include "platform/color_math.h"
#include "platform/date_time.h"
#include "settings/config_keys.h"
#include "settings/font_file.h"
#include "settings/weather_site.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace veltra {

class TIniFile;

// Which parts of the value a change touched; a reader follows only its own.
struct TSettingsParts {
    unsigned Bits = 0;
    constexpr bool Has(TSettingsParts p) const { return (Bits & p.Bits) != 0; }
    constexpr TSettingsParts operator|(TSettingsParts p) const { return {Bits | p.Bits}; }
    constexpr bool operator==(const TSettingsParts &) const = default;
};
// The count and the first month shown.
inline constexpr TSettingsParts kMonthsPart{1u << 0};
// The dialog's looks, each month's, "same size" and the schedule text's background.
inline constexpr TSettingsParts kLooksPart{1u << 1};
// The first weekday, the notations and the weekly holidays.
inline constexpr TSettingsParts kWeekPart{1u << 2};
inline constexpr TSettingsParts kAlarmsPart{1u << 3};
// The forecast's source, place and address.
inline constexpr TSettingsParts kForecastPart{1u << 4};
inline constexpr TSettingsParts kCalDavPart{1u << 5};
inline constexpr TSettingsParts kSpeechPart{1u << 6};
inline constexpr TSettingsParts kAllParts{(1u << 7) - 1};

struct TMonthsShown {
    int Count = 1;
    // 0: the first window shows the current month; 1: the month of the fields.
    int ShowMonth = 0;
    // The year and month fields as typed: text that is no number counts as 0.
    std::string YearField, MonthField;
    bool operator==(const TMonthsShown &) const = default;
};

// One month window's looks as "Config.ini" keeps them. A window not loaded
// yet has the colours every month window is made with.
struct TMonthLooks {
    TColor Back = 0xFFFFFF;
    TColor Panel = MakeColor(192, 220, 192);
    TColor HolidayText = 0;
    TColor DayText = 0; // the weekday text colour
    bool Transparent = false;
    int Alpha = 0;
    bool TextOutline = false;
    bool operator==(const TMonthLooks &) const = default;
};

// The dialog's own choices: what a month without keys of its own takes, and
// what the dialog's boxes show.
struct TLooks {
    TColor BackColor = *kCalendarBackColor.Default;
    TColor PanelColor = *kCalendarPanelColor.Default;
    TColor HolidayTextColor = *kCalendarHolidayTextColor.Default;
    TColor DayTextColor = *kCalendarDayTextColor.Default;
    int AlphaBlend = *kCalendarAlphaBlendValue.Default;
    bool SameSize = *kCalendarSameSize.Default;
    bool TextBackColorOpaque = *kCalendarTextBackColorOpaque.Default;
    // The calendar font ("Font.dat"), with the weekday colour as its colour;
    // SystemFont is the face every month falls back on without "Config.ini".
    TFontFileRecord CalendarFont, SystemFont;
    // A first start's looks stay until they are written to "Config.ini".
    bool FirstStartLooks = false;
    std::array<TMonthLooks, kMaxCalendars + 1> Month{};
    bool operator==(const TLooks &) const = default;
};

struct TForecastSettings {
    TWeatherSite Site;
    TWeatherSource Source = TWeatherSource::Jma;
    TJmaPlace Place;
    // The weather site's address the forecast follows.
    std::string Address;
    bool operator==(const TForecastSettings &) const = default;
};

// The password lives in the desktop's secret store, never here.
struct TCalDavAccount {
    std::string Address, User;
    bool operator==(const TCalDavAccount &) const = default;
};

struct TVeltraSettings {
    TMonthsShown Months;
    TLooks Looks;
    TWeekSettings Week;
    int MonthMode = 4;
    TAlarmSettings Alarms;
    TForecastSettings Forecast;
    TCalDavAccount CalDav;
    // Schedules and forecasts are spoken.
    bool SpeakPlan = *kCalendarSpeakPlan.Default;
};

// The settings of a start without "Config.ini": the notations of a new
// installation and the months fields on `today`.
TVeltraSettings FirstStartSettings(TDateTime today);

// What the settings object reads at its creation, in the order it always
// has, over `start` (FirstStartSettings with the desktop's fonts). Values out
// of their range read as the key's default; a lead time is read only while
// its option is on. The weather address comes as stored: see
// ConvertOldWeatherURL for the rewrite of the old form.
TVeltraSettings ReadVeltraSettings(const TIniFile &ini, TVeltraSettings start, TDateTime today);

// Month n's looks from "Config.ini": a missing colour is window 1's
// (`first`), a missing text colour or opacity the dialog's, a missing outline
// window 1's for the other months and off for window 1 itself. A see-through
// month has the opacity 0, whatever its key says.
TMonthLooks ReadMonthLooks(const TIniFile &ini, int n, const TMonthLooks &first, const TLooks &looks);

// Month n's looks without "Config.ini": the dialog's colours and opacity,
// the outline of a new installation.
TMonthLooks FirstStartMonthLooks(const TLooks &looks);

// The looks and the weeks as the dialog's close writes them to section
// "Calendar": each dialog value, then the same key of each month in
// `months` (windows 1 … count), then the weeks and "same size".
std::vector<TIniWrite> LooksWrites(const TVeltraSettings &s, const std::vector<TMonthLooks> &months);

inline TAlarmStyle AlarmStyleOf(int stored)
{
    return stored == 1 ? TAlarmStyle::Notification : stored == 2 ? TAlarmStyle::Both : TAlarmStyle::Box;
}
inline int StoredAlarmStyle(TAlarmStyle style)
{
    return style == TAlarmStyle::Notification ? 1 : style == TAlarmStyle::Both ? 2 : 0;
}

} // namespace veltra
