// Every key of "Config.ini": its section, name, type and what a reader gets
// when the key is missing. Readers and writers name keys only through these
// entries, so a key's spelling and default exist in one place, and a reader
// cannot miss what a writer wrote.
//
// A key that belongs to a month window or a record carries a number in its
// section ("CalForm3") or its name ("AlphaBlendValue_3", "DayTextColor3"):
// its entry holds the text before the number and is called with the number
// to give the key as spelt on disk, e.g. kCalFormLeft(3).
//
// Writes: Write() changes one key at once; Set() and Erase() describe a
// change as a TIniWrite, and ApplyIniWrites() makes a list of them in one
// replacement of the file, so rules that decide what to store can be tested
// without a file.
#pragma once

#include "model/jma_place.h"
#include "platform/date_time.h"
#include "settings/ini_file.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace veltra {

// Month windows a calendar can show: [Calendar] Count and the per-window keys
// run from 1 to this.
inline constexpr int kMaxCalendars = 12;

// Colours are integers on disk; their own type says what the value means.
enum class TIniType { Integer, Color, Bool, String, Date };

template <TIniType Y> struct TIniValueOf {
    using Value = std::int32_t; // Integer, Color
    using Stored = std::int32_t;
};
template <> struct TIniValueOf<TIniType::Bool> {
    using Value = bool;
    using Stored = bool;
};
template <> struct TIniValueOf<TIniType::String> {
    using Value = std::string;
    using Stored = std::string_view;
};
template <> struct TIniValueOf<TIniType::Date> {
    using Value = TDateTime;
    using Stored = TDateTime;
};
template <TIniType Y> using TIniValue = typename TIniValueOf<Y>::Value;

// Where the number of a numbered key goes: none, after the section's text,
// after the name's text, or both (a record's section and an entry's name).
enum class TKeyNumber { None, Section, Name, Both };

// One key as spelt on disk, numbers filled in. Without a default the reader
// names its own (ReadOr): another setting's current value, today, a place
// worked out from the screen.
template <TIniType Y> struct TIniKey {
    std::string Section, Name;
    std::optional<TIniValue<Y>> Default;
};

// An entry of the table.
template <TIniType Y, TKeyNumber N = TKeyNumber::None> struct TConfigKey {
    using TStored = typename TIniValueOf<Y>::Stored;
    static constexpr TIniType Type = Y;
    static constexpr TKeyNumber Numbers = N;

    std::string_view Section, Name;         // the text before the number where numbered
    std::optional<TStored> Default;         // nullopt: see DefaultFor, else the reader's
    TStored (*DefaultFor)(int n) = nullptr; // a default that depends on the number

    TIniKey<Y> Key() const requires(N == TKeyNumber::None) { return Make(std::string(Section), std::string(Name), 0); }
    TIniKey<Y> operator()(int n) const requires(N == TKeyNumber::Section || N == TKeyNumber::Name)
    {
        const std::string number = std::to_string(n);
        if constexpr (N == TKeyNumber::Section)
            return Make(std::string(Section) + number, std::string(Name), n);
        else
            return Make(std::string(Section), std::string(Name) + number, n);
    }
    // Record n of a numbered section, entry k of it.
    TIniKey<Y> operator()(int n, int k) const requires(N == TKeyNumber::Both)
    {
        return Make(std::string(Section) + std::to_string(n), std::string(Name) + std::to_string(k), k);
    }

private:
    TIniKey<Y> Make(std::string section, std::string name, int n) const
    {
        TIniKey<Y> key{std::move(section), std::move(name), std::nullopt};
        if (DefaultFor)
            key.Default = TIniValue<Y>(DefaultFor(n));
        else if (Default)
            key.Default = TIniValue<Y>(*Default);
        return key;
    }
};

// ---------------------------------------------------------------- the table
// Section "Calendar": the month windows and the dialog's looks and weeks.
inline constexpr TConfigKey<TIniType::Integer> kCalendarCount{"Calendar", "Count", 2};
inline constexpr TConfigKey<TIniType::Integer> kCalendarShowMonth{"Calendar", "ShowMonth", 0};
// First month shown in mode 1; missing, it is today's.
inline constexpr TConfigKey<TIniType::Date> kCalendarMonth{"Calendar", "Month", std::nullopt};
inline constexpr TConfigKey<TIniType::Integer> kCalendarTodayCalendarNo{"Calendar", "TodayCalendarNo", 0};
inline constexpr TConfigKey<TIniType::Color> kCalendarBackColor{"Calendar", "BackColor", 10757677};
inline constexpr TConfigKey<TIniType::Color> kCalendarPanelColor{"Calendar", "PanelColor", 14579830};
inline constexpr TConfigKey<TIniType::Color> kCalendarHolidayTextColor{"Calendar", "HolidayTextColor", 8548821};
inline constexpr TConfigKey<TIniType::Color> kCalendarDayTextColor{"Calendar", "DayTextColor", 12042541};
inline constexpr TConfigKey<TIniType::Integer> kCalendarAlphaBlendValue{"Calendar", "AlphaBlendValue", 87};
inline constexpr TConfigKey<TIniType::Integer> kCalendarStartOfWeek{"Calendar", "StartOfWeek", 0};
// Without any settings file the dialog starts with 4 and 1 instead.
inline constexpr TConfigKey<TIniType::Integer> kCalendarMonthMode{"Calendar", "MonthMode", 0};
inline constexpr TConfigKey<TIniType::Integer> kCalendarWeekDayMode{"Calendar", "WeekDayMode", 0};
inline constexpr TConfigKey<TIniType::Bool> kCalendarSameSize{"Calendar", "SameSize", true};
inline constexpr TConfigKey<TIniType::Bool> kCalendarSpeakPlan{"Calendar", "SpeakPlan", true};
inline constexpr TConfigKey<TIniType::Bool> kCalendarTextBackColorOpaque{"Calendar", "TextBackColorOpaque", false};
// Weekday i (0 Sunday … 6 Saturday) is a holiday every week; Sunday and
// Saturday are unless the file says otherwise.
inline constexpr TConfigKey<TIniType::Bool, TKeyNumber::Name> kCalendarHolidayOfWeek{
    "Calendar", "HolidayOfWeek", std::nullopt, [](int i) { return i == 0 || i == 6; }};
inline constexpr TConfigKey<TIniType::Bool, TKeyNumber::Name> kCalendarHolidayOfWeekNumberOf{
    "Calendar", "HolidayOfWeekNumberOf", false};
inline constexpr TConfigKey<TIniType::Bool, TKeyNumber::Name> kCalendarHolidayOfWeekPartOf{
    "Calendar", "HolidayOfWeekPartOf", false};
// Per month window n. The colours and the alpha fall back on window 1's
// current colours and on the dialog's values, which the reader passes.
inline constexpr TConfigKey<TIniType::Color, TKeyNumber::Name> kCalendarBackColorOf{"Calendar", "BackColor_",
                                                                                    std::nullopt};
inline constexpr TConfigKey<TIniType::Color, TKeyNumber::Name> kCalendarPanelColorOf{"Calendar", "PanelColor_",
                                                                                     std::nullopt};
inline constexpr TConfigKey<TIniType::Bool, TKeyNumber::Name> kCalendarTransparentOf{"Calendar", "Transparent", false};
inline constexpr TConfigKey<TIniType::Integer, TKeyNumber::Name> kCalendarAlphaBlendValueOf{
    "Calendar", "AlphaBlendValue_", std::nullopt};
inline constexpr TConfigKey<TIniType::Color, TKeyNumber::Name> kCalendarHolidayTextColorOf{
    "Calendar", "HolidayTextColor", std::nullopt};
inline constexpr TConfigKey<TIniType::Color, TKeyNumber::Name> kCalendarDayTextColorOf{"Calendar", "DayTextColor",
                                                                                       std::nullopt};
// An outline round month window n's texts. Missing, window 1's current
// setting: off in a file from before the outline, on from a first start.
inline constexpr TConfigKey<TIniType::Bool, TKeyNumber::Name> kCalendarTextOutlineOf{"Calendar", "TextOutline",
                                                                                     std::nullopt};

// Sections "CalForm"n: where month window n was at exit; missing, the
// window set-up places it from the screen's size.
inline constexpr TConfigKey<TIniType::Integer, TKeyNumber::Section> kCalFormLeft{"CalForm", "Left", std::nullopt};
inline constexpr TConfigKey<TIniType::Integer, TKeyNumber::Section> kCalFormTop{"CalForm", "Top", std::nullopt};
inline constexpr TConfigKey<TIniType::Integer, TKeyNumber::Section> kCalFormWidth{"CalForm", "Width", std::nullopt};
inline constexpr TConfigKey<TIniType::Integer, TKeyNumber::Section> kCalFormHeight{"CalForm", "Height", std::nullopt};

inline constexpr TConfigKey<TIniType::Integer> kShowTimeCalendarNo{"ShowTime", "CalendarNo", 2};

// Section "Schedule": the alarms, and the number of dated records.
inline constexpr TConfigKey<TIniType::Bool> kScheduleIsAlarm{"Schedule", "IsAlarm", true};
inline constexpr TConfigKey<TIniType::Integer> kScheduleAlarmTime{"Schedule", "AlarmTime", 5};
inline constexpr TConfigKey<TIniType::Bool> kScheduleIsTenmetu{"Schedule", "IsTenmetu", true};
// Always written with this capital M; names do not mind letter case, so it
// reads back as "TenmetuTime" as well.
inline constexpr TConfigKey<TIniType::Integer> kScheduleTenmetuTime{"Schedule", "TenMetuTime", 60};
inline constexpr TConfigKey<TIniType::Integer> kScheduleCount{"Schedule", "Count", 0};
// Dated records: section "Schedule"i, one per month, entry k per day.
inline constexpr TConfigKey<TIniType::Date, TKeyNumber::Section> kScheduleMonth{"Schedule", "Month", 0.0};
inline constexpr TConfigKey<TIniType::Integer, TKeyNumber::Section> kScheduleDateCount{"Schedule", "DateCount", 0};
inline constexpr TConfigKey<TIniType::Date, TKeyNumber::Both> kScheduleDate{"Schedule", "Date", 0.0};
inline constexpr TConfigKey<TIniType::Integer, TKeyNumber::Both> kScheduleMarkNo{"Schedule", "MarkNo", 0};
// -1: no colour.
inline constexpr TConfigKey<TIniType::Color, TKeyNumber::Both> kScheduleDayBackColor{"Schedule", "DayBackColor", -1};

// Yearly records: section "AllwaysSchedule"i, one per day of the year.
inline constexpr TConfigKey<TIniType::Integer> kAllwaysScheduleCount{"AllwaysSchedule", "Count", 0};
inline constexpr TConfigKey<TIniType::Integer, TKeyNumber::Section> kAllwaysScheduleMonth{"AllwaysSchedule", "Month",
                                                                                          0};
inline constexpr TConfigKey<TIniType::Integer, TKeyNumber::Section> kAllwaysScheduleDay{"AllwaysSchedule", "Day", 0};
inline constexpr TConfigKey<TIniType::Integer, TKeyNumber::Section> kAllwaysScheduleMarkNo{"AllwaysSchedule", "MarkNo",
                                                                                           0};
inline constexpr TConfigKey<TIniType::Color, TKeyNumber::Section> kAllwaysScheduleDayBackColor{"AllwaysSchedule",
                                                                                               "DayBackColor", -1};

// Personal holidays: section "PersonalHolidayValue"i, one per month.
inline constexpr TConfigKey<TIniType::Integer> kPersonalHolidayCount{"PersonalHolidayValue", "Count", 0};
// The month has always been written under this spelling of the section;
// sections do not mind letter case, so it is the same section, and a new
// record's section gets this header.
inline constexpr TConfigKey<TIniType::Date, TKeyNumber::Section> kPersonalHolidayMonth{"PerSonalHolidayValue", "Month",
                                                                                       0.0};
inline constexpr TConfigKey<TIniType::Integer, TKeyNumber::Section> kPersonalHolidayDateCount{"PersonalHolidayValue",
                                                                                              "DateCount", 0};
inline constexpr TConfigKey<TIniType::Date, TKeyNumber::Both> kPersonalHolidayDate{"PersonalHolidayValue", "Date", 0.0};
inline constexpr TConfigKey<TIniType::Bool, TKeyNumber::Both> kPersonalHolidayValue{"PersonalHolidayValue", "Value",
                                                                                    false};

// The forecast page of the person's region; deleted when the field is
// emptied.
inline constexpr TConfigKey<TIniType::String> kWeatherURL{"Weather", "URL", ""};

// The weather site; the defaults are placeholders a person replaces with the
// site whose forecast pages they use.
inline constexpr TConfigKey<TIniType::String> kWeatherSiteName{"WeatherSite", "Name", "天気予報サイト"};
inline constexpr TConfigKey<TIniType::String> kWeatherSiteForecastPrefix{"WeatherSite", "ForecastPrefix",
                                                                         "https://weather.example.jp/forecast/"};
inline constexpr TConfigKey<TIniType::String> kWeatherSiteOldForecastPrefix{"WeatherSite", "OldForecastPrefix",
                                                                            "http://www.weather.example.jp/forecast/"};
inline constexpr TConfigKey<TIniType::String> kWeatherSiteTopAddress{"WeatherSite", "TopAddress",
                                                                     "https://weather.example.jp/"};

// The national weather service's forecast. The source is "Jma" or "Site";
// without it, a Config.ini that names a forecast page keeps the weather
// site, and every other one uses the service (see WeatherSourceOf).
inline constexpr TConfigKey<TIniType::String> kWeatherSource{"Weather", "Source", std::nullopt};
// The forecast office (its document is BaseAddress + Office + ".json") and
// the area within it; empty until a place is chosen.
inline constexpr TConfigKey<TIniType::String> kJmaOffice{"Jma", "Office", ""};
inline constexpr TConfigKey<TIniType::String> kJmaArea{"Jma", "Area", ""};
inline constexpr TConfigKey<TIniType::String> kJmaBaseAddress{"Jma", "BaseAddress", kJmaDefaultBaseAddress};

// CalDAV sync of the schedules with one calendar collection: its address and
// the user name; empty address, no sync. The password lives in the desktop's
// secret store, never here.
inline constexpr TConfigKey<TIniType::String> kCalDavAddress{"CalDav", "Address", ""};
inline constexpr TConfigKey<TIniType::String> kCalDavUser{"CalDav", "User", ""};

// The maker's site, for the update check.
inline constexpr TConfigKey<TIniType::String> kMakerSiteAddress{"Maker", "SiteAddress", "https://quenlo.example.jp/"};
inline constexpr TConfigKey<TIniType::String> kMakerNotice{"Maker", "Notice", "Quenlo Software"};

// Where "この日何の日" looks a day up.
inline constexpr TConfigKey<TIniType::String> kWhatDayArticleBase{"WhatDay", "ArticleBase", "https://ja.wikipedia.org"};

// How an alarm reaches the person: 0 the message box, 1 the desktop's
// notification, 2 both. Without a notification service the box is shown.
inline constexpr TConfigKey<TIniType::Integer> kScheduleAlarmStyle{"Schedule", "AlarmStyle", 0};

// All of the above, for what holds for every key.
inline constexpr std::tuple kConfigKeys{
    &kCalendarCount,
    &kCalendarShowMonth,
    &kCalendarMonth,
    &kCalendarTodayCalendarNo,
    &kCalendarBackColor,
    &kCalendarPanelColor,
    &kCalendarHolidayTextColor,
    &kCalendarDayTextColor,
    &kCalendarAlphaBlendValue,
    &kCalendarStartOfWeek,
    &kCalendarMonthMode,
    &kCalendarWeekDayMode,
    &kCalendarSameSize,
    &kCalendarSpeakPlan,
    &kCalendarTextBackColorOpaque,
    &kCalendarHolidayOfWeek,
    &kCalendarHolidayOfWeekNumberOf,
    &kCalendarHolidayOfWeekPartOf,
    &kCalendarBackColorOf,
    &kCalendarPanelColorOf,
    &kCalendarTransparentOf,
    &kCalendarAlphaBlendValueOf,
    &kCalendarHolidayTextColorOf,
    &kCalendarDayTextColorOf,
    &kCalendarTextOutlineOf,
    &kCalFormLeft,
    &kCalFormTop,
    &kCalFormWidth,
    &kCalFormHeight,
    &kShowTimeCalendarNo,
    &kScheduleIsAlarm,
    &kScheduleAlarmTime,
    &kScheduleIsTenmetu,
    &kScheduleTenmetuTime,
    &kScheduleCount,
    &kScheduleMonth,
    &kScheduleDateCount,
    &kScheduleDate,
    &kScheduleMarkNo,
    &kScheduleDayBackColor,
    &kAllwaysScheduleCount,
    &kAllwaysScheduleMonth,
    &kAllwaysScheduleDay,
    &kAllwaysScheduleMarkNo,
    &kAllwaysScheduleDayBackColor,
    &kPersonalHolidayCount,
    &kPersonalHolidayMonth,
    &kPersonalHolidayDateCount,
    &kPersonalHolidayDate,
    &kPersonalHolidayValue,
    &kWeatherURL,
    &kWeatherSiteName,
    &kWeatherSiteForecastPrefix,
    &kWeatherSiteOldForecastPrefix,
    &kWeatherSiteTopAddress,
    &kMakerSiteAddress,
    &kMakerNotice,
    &kWhatDayArticleBase,
    &kWeatherSource,
    &kJmaOffice,
    &kJmaArea,
    &kJmaBaseAddress,
    &kScheduleAlarmStyle,
    &kCalDavAddress,
    &kCalDavUser,
};

// ---------------------------------------------------------------- reading
template <TIniType Y> const TIniKey<Y> &AsKey(const TIniKey<Y> &key)
{
    return key;
}
template <TIniType Y> TIniKey<Y> AsKey(const TConfigKey<Y> &key)
{
    return key.Key();
}

// The table's default of a key that has one.
template <TIniType Y> TIniValue<Y> DefaultOf(const TIniKey<Y> &key)
{
    if (!key.Default)
        throw std::logic_error(key.Section + "/" + key.Name + " has no default of its own");
    return *key.Default;
}
template <TIniType Y> TIniValue<Y> DefaultOf(const TConfigKey<Y> &key)
{
    return DefaultOf(key.Key());
}

// The value, or `fallback` when the key is missing or unreadable.
template <TIniType Y> TIniValue<Y> ReadOr(const TIniFile &ini, const TIniKey<Y> &key, const TIniValue<Y> &fallback)
{
    if constexpr (Y == TIniType::Integer)
        return ini.ReadInteger(key.Section, key.Name, fallback);
    else if constexpr (Y == TIniType::Color)
        return ini.ReadColor(key.Section, key.Name, fallback);
    else if constexpr (Y == TIniType::Bool)
        return ini.ReadBool(key.Section, key.Name, fallback);
    else if constexpr (Y == TIniType::String)
        return ini.ReadString(key.Section, key.Name, fallback);
    else
        return ini.ReadDate(key.Section, key.Name, fallback);
}
template <TIniType Y> TIniValue<Y> ReadOr(const TIniFile &ini, const TConfigKey<Y> &key, const TIniValue<Y> &fallback)
{
    return ReadOr(ini, key.Key(), fallback);
}

// The value, or the table's default; a key without one throws
// std::logic_error, as that reader must say what it falls back on.
template <class K> auto Read(const TIniFile &ini, const K &key)
{
    const auto &k = AsKey(key);
    return ReadOr(ini, k, DefaultOf(k));
}

// ---------------------------------------------------------------- writing
// Throws like TIniFile's writes.
template <TIniType Y> void Write(TIniFile &ini, const TIniKey<Y> &key, const TIniValue<Y> &value)
{
    if constexpr (Y == TIniType::Integer)
        ini.WriteInteger(key.Section, key.Name, value);
    else if constexpr (Y == TIniType::Color)
        ini.WriteColor(key.Section, key.Name, value);
    else if constexpr (Y == TIniType::Bool)
        ini.WriteBool(key.Section, key.Name, value);
    else if constexpr (Y == TIniType::String)
        ini.WriteString(key.Section, key.Name, value);
    else
        ini.WriteDate(key.Section, key.Name, value);
}
template <TIniType Y> void Write(TIniFile &ini, const TConfigKey<Y> &key, const TIniValue<Y> &value)
{
    Write(ini, key.Key(), value);
}

// One change of the settings file, in the order it is to be made.
struct TIniWrite {
    enum class TKind { Integer, Bool, String, Date, Delete };
    TKind Kind = TKind::Integer;
    std::string Section, Key;
    std::int32_t Integer = 0; // Integer, and Bool as 0 or 1
    std::string Text;
    TDateTime Date = 0;
    bool operator==(const TIniWrite &) const = default;
};

template <TIniType Y> TIniWrite Set(const TIniKey<Y> &key, const TIniValue<Y> &value)
{
    TIniWrite w;
    w.Section = key.Section;
    w.Key = key.Name;
    if constexpr (Y == TIniType::Integer || Y == TIniType::Color) {
        w.Kind = TIniWrite::TKind::Integer;
        w.Integer = value;
    } else if constexpr (Y == TIniType::Bool) {
        w.Kind = TIniWrite::TKind::Bool;
        w.Integer = value ? 1 : 0;
    } else if constexpr (Y == TIniType::String) {
        w.Kind = TIniWrite::TKind::String;
        w.Text = value;
    } else {
        w.Kind = TIniWrite::TKind::Date;
        w.Date = value;
    }
    return w;
}
template <TIniType Y> TIniWrite Set(const TConfigKey<Y> &key, const TIniValue<Y> &value)
{
    return Set(key.Key(), value);
}

// Removes the key when it is there.
template <class K> TIniWrite Erase(const K &key)
{
    const auto &k = AsKey(key);
    TIniWrite w;
    w.Kind = TIniWrite::TKind::Delete;
    w.Section = k.Section;
    w.Key = k.Name;
    return w;
}

// All of `writes` in one replacement of the file; throws like
// TIniFile::EndUpdate.
void ApplyIniWrites(TIniFile &ini, const std::vector<TIniWrite> &writes);

} // namespace veltra
