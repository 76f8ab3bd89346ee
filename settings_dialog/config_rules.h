// What the settings dialog decides, stated without its widgets: reading the
// number fields people type into, the texts of its lists, tidying months
// edits that were never applied, and the keys written when it closes.
#pragma once

#include "settings/config_keys.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace veltra {

// The number in a field, or `fallback` for empty text, words,
// signs other than a leading "+", and numbers beyond 32 bits.
int FieldNumber(const std::string &text, int fallback);

// A lead-time box at close: a positive number of minutes, anything else the
// default (5 for the alarm, 60 for the blinking).
int LeadTimeToWrite(const std::string &text, int fallback);
// Item of an editable lead-time list showing `minutes`; -1 when no item does.
int LeadTimeItemIndex(const std::vector<int> &items, int minutes);
inline const std::vector<int> kAlarmTimeItems{5, 10, 15, 20, 25, 30, 40, 50, 60};
inline const std::vector<int> kTenmetuTimeItems{5, 10, 15, 20, 25, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};

// A width or height field: empty, a word or a negative number is refused;
// the value is cut to the screen and raised to 200, and the field shows what
// was used.
struct TSizeField {
    bool Valid = false;
    int Value = 0;
    bool Corrected = false; // the field's text must be replaced by Value
};
TSizeField CheckCalendarSize(const std::string &text, int screenExtent);

// The count field of the months group: 1..12, or 0 for anything else.
int CalendarCountField(const std::string &text);

// Examples of the seven month notations for today's year and month;
// `eraYear` is today's era year ("令和8年"), empty when there is none.
std::vector<std::string> MonthModeItems(int year, int month, const std::string &eraYear);

// The apply-to-month list: "すべての月", then "yyyy/mm" for each window.
std::vector<std::string> TekiyoItems(int firstYear, int firstMonth, int count);

// Months edits dropped at close: window 1 showing the current month (any
// year) means mode 0, otherwise mode 1 with window 1's year and month.
struct TMonthsFields {
    int ShowMonth = 0;
    int Year = 0, Month = 0;
    bool SetYearMonth = false;
};
TMonthsFields TidyMonthsEdits(int window1Year, int window1Month, int todayMonth);

// The weather address, speech and alarm keys. `AcceptedAddress` is what the
// weather site makes of the field (empty when it refuses it).
struct TOptionsState {
    std::string WeatherField, AcceptedAddress;
    bool SpeakPlan = true;
    bool IsAlarm = true;
    int AlarmTime = 5;
    bool IsTenmetu = true;
    int TenmetuTime = 60;
    // The weather service as the source: the site's address is then kept
    // as it is, never refused, and the office and area are stored.
    bool UseJma = false;
    std::string JmaOffice, JmaArea;
    int AlarmStyle = 0; // kScheduleAlarmStyle
};
// `weatherRefused` is set when the field holds an address the site refuses;
// then "URL" is left as it was and everything else is still written.
std::vector<TIniWrite> OptionsWrites(const TOptionsState &s, bool &weatherRefused);
// The forecast's source, and the weather service's office and area (erased
// when none is chosen).
std::vector<TIniWrite> WeatherSourceWrites(const TOptionsState &s);
// How alarms are shown; the key is left out while it is the message box.
std::vector<TIniWrite> AlarmStyleWrites(const TOptionsState &s);

} // namespace veltra
