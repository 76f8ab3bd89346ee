/*
 * Pure functions over plain values: they turn field texts into checked numbers, build list texts
 * and put together the key writes of the closing dialog. FieldNumber is the base of the number
 * checks; its callers pass a fallback that their own range test rejects, so bad text and numbers
 * out of range take one path. The write functions only return TIniWrite entries and leave storing
 * them to the caller.
 */
#include "settings_dialog/config_rules.h"

#include "settings/jma_place.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace veltra {

int FieldNumber(const std::string &text, int fallback)
{
    std::size_t b = text.find_first_not_of(" \t");
    std::size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos)
        return fallback;
    // from_chars accepts neither leading blanks nor a "+", so both are stepped over first. A lone
    // "+" leaves an empty range and ends in the fallback.
    const char *first = text.data() + b;
    const char *last = text.data() + e + 1;
    if (*first == '+')
        ++first;
    int v = 0;
    const auto res = std::from_chars(first, last, v);
    // The number must reach the end of the trimmed text: "12x" stops at the "x" and gives the
    // fallback, as does a value too large for int.
    if (res.ec != std::errc() || res.ptr != last)
        return fallback;
    return v;
}

int LeadTimeToWrite(const std::string &text, int fallback)
{
    const int v = FieldNumber(text, 0);
    return v > 0 ? v : fallback;
}

int LeadTimeItemIndex(const std::vector<int> &items, int minutes)
{
    const auto it = std::find(items.begin(), items.end(), minutes);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

TSizeField CheckCalendarSize(const std::string &text, int screenExtent)
{
    TSizeField out;
    const int v = FieldNumber(text, -1);
    if (v < 0)
        return out;
    out.Valid = true;
    out.Value = v;
    // The minimum is applied last, so it wins on a small screen: with an extent of 150, "180"
    // becomes 150 and then 200.
    if (out.Value > screenExtent)
        out.Value = screenExtent;
    if (out.Value < 200)
        out.Value = 200;
    out.Corrected = out.Value != v;
    return out;
}

int CalendarCountField(const std::string &text)
{
    const int v = FieldNumber(text, 0);
    return v >= 1 && v <= 12 ? v : 0;
}

std::vector<std::string> MonthModeItems(int year, int month, const std::string &eraYear)
{
    static const char *const kEnglish[] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
    const std::string y = std::to_string(year), m = std::to_string(month);
    const std::string english = month >= 1 && month <= 12 ? kEnglish[month - 1] : "";
    auto quoted = [](const std::string &s) { return "\"" + s + "\""; };
    // The position in this list is the mode number the months tab stores, so the entries must keep
    // their order.
    return {quoted(y + "年" + m + "月"),
            quoted(y + "/" + m),
            quoted(m + "月"),
            quoted(m),
            quoted(english + " " + y),
            quoted(english),
            eraYear.empty() ? std::string("該当なし") : quoted(eraYear + m + "月")};
}

std::vector<std::string> TekiyoItems(int firstYear, int firstMonth, int count)
{
    std::vector<std::string> items{"すべての月"};
    // Counting in whole months carries the year by division: 2025/11 is 24310, and two steps on
    // 24312 gives year 2026, remainder 0, shown as "2026/01".
    int total = firstYear * 12 + firstMonth - 1;
    for (int k = 0; k < count; ++k, ++total) {
        char text[16];
        std::snprintf(text, sizeof text, "%04d/%02d", total / 12, total % 12 + 1);
        items.emplace_back(text);
    }
    return items;
}

TMonthsFields TidyMonthsEdits(int window1Year, int window1Month, int todayMonth)
{
    TMonthsFields out;
    if (window1Month == todayMonth)
        return out;
    out.ShowMonth = 1;
    out.Year = window1Year;
    out.Month = window1Month;
    out.SetYearMonth = true;
    return out;
}

std::vector<TIniWrite> OptionsWrites(const TOptionsState &s, bool &weatherRefused)
{
    std::vector<TIniWrite> w;
    weatherRefused = false;
    if (s.WeatherField.empty())
        w.push_back(Erase(kWeatherURL));
    else if (!s.AcceptedAddress.empty())
        w.push_back(Set(kWeatherURL, s.WeatherField));
    else
        weatherRefused = !s.UseJma;
    w.push_back(Set(kCalendarSpeakPlan, s.SpeakPlan));
    w.push_back(Set(kScheduleIsAlarm, s.IsAlarm));
    // The minutes are written only while the switch is on, so turning the alarm off keeps the
    // stored time.
    if (s.IsAlarm)
        w.push_back(Set(kScheduleAlarmTime, s.AlarmTime > 0 ? s.AlarmTime : DefaultOf(kScheduleAlarmTime)));
    w.push_back(Set(kScheduleIsTenmetu, s.IsTenmetu));
    if (s.IsTenmetu)
        w.push_back(Set(kScheduleTenmetuTime, s.TenmetuTime > 0 ? s.TenmetuTime : DefaultOf(kScheduleTenmetuTime)));
    return w;
}

std::vector<TIniWrite> WeatherSourceWrites(const TOptionsState &s)
{
    const TWeatherSource source = s.UseJma ? TWeatherSource::Jma : TWeatherSource::Site;
    return {
        Set(kWeatherSource, std::string(WeatherSourceText(source))),
        s.JmaOffice.empty() ? Erase(kJmaOffice) : Set(kJmaOffice, s.JmaOffice),
        s.JmaArea.empty() ? Erase(kJmaArea) : Set(kJmaArea, s.JmaArea),
    };
}

std::vector<TIniWrite> AlarmStyleWrites(const TOptionsState &s)
{
    // Only 1 and 2 are stored; 0, a negative number or 3 erases the key.
    if (s.AlarmStyle <= 0 || s.AlarmStyle > 2)
        return {Erase(kScheduleAlarmStyle)};
    return {Set(kScheduleAlarmStyle, s.AlarmStyle)};
}

} // namespace veltra
