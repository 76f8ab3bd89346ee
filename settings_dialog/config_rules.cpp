#include "settings_dialog/config_rules.h"

#include "settings/ini_file.h"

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
    const char *first = text.data() + b;
    const char *last = text.data() + e + 1;
    if (*first == '+')
        ++first;
    int v = 0;
    const auto res = std::from_chars(first, last, v);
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

void ApplyIniOps(TIniFile &ini, const std::vector<TIniOp> &ops)
{
    ini.BeginUpdate();
    try {
        for (const TIniOp &op : ops) {
            switch (op.Kind) {
            case TIniOp::TKind::Integer:
                ini.WriteInteger(op.Section, op.Key, op.Integer);
                break;
            case TIniOp::TKind::Bool:
                ini.WriteBool(op.Section, op.Key, op.Integer != 0);
                break;
            case TIniOp::TKind::String:
                ini.WriteString(op.Section, op.Key, op.Text);
                break;
            case TIniOp::TKind::Delete:
                if (ini.ValueExists(op.Section, op.Key))
                    ini.DeleteKey(op.Section, op.Key);
                break;
            }
        }
    } catch (...) {
        ini.EndUpdate();
        throw;
    }
    ini.EndUpdate();
}

namespace {

TIniOp Int(const std::string &key, std::int32_t v)
{
    return {TIniOp::TKind::Integer, "Calendar", key, v, {}};
}

TIniOp Bool(const std::string &section, const std::string &key, bool v)
{
    return {TIniOp::TKind::Bool, section, key, v ? 1 : 0, {}};
}

} // namespace

std::vector<TIniOp> LooksWrites(const TLooksState &s)
{
    std::vector<TIniOp> ops;
    auto perWindow = [&](const std::string &prefix, auto value) {
        for (std::size_t i = 0; i < s.Windows.size(); ++i)
            ops.push_back(value(prefix + std::to_string(i + 1), s.Windows[i]));
    };
    ops.push_back(Int("BackColor", s.BackColor));
    perWindow("BackColor_", [](const std::string &k, const TWindowLooks &w) { return Int(k, w.Back); });
    perWindow("Transparent",
              [](const std::string &k, const TWindowLooks &w) { return Bool("Calendar", k, w.Transparent); });
    ops.push_back(Int("PanelColor", s.PanelColor));
    perWindow("PanelColor_", [](const std::string &k, const TWindowLooks &w) { return Int(k, w.Panel); });
    ops.push_back(Int("HolidayTextColor", s.HolidayTextColor));
    perWindow("HolidayTextColor", [](const std::string &k, const TWindowLooks &w) { return Int(k, w.HolidayText); });
    ops.push_back(Int("DayTextColor", s.DayTextColor));
    perWindow("DayTextColor", [](const std::string &k, const TWindowLooks &w) { return Int(k, w.DayText); });
    ops.push_back(Int("AlphaBlendValue", s.AlphaBlend));
    perWindow("AlphaBlendValue_", [](const std::string &k, const TWindowLooks &w) { return Int(k, w.Alpha); });
    for (int i = 0; i < 7; ++i)
        ops.push_back(Bool("Calendar", "HolidayOfWeek" + std::to_string(i), s.HolidayAll[i]));
    for (int i = 0; i < 5; ++i)
        ops.push_back(Bool("Calendar", "HolidayOfWeekNumberOf" + std::to_string(i), s.HolidayNumberOf[i]));
    for (int i = 0; i < 7; ++i)
        ops.push_back(Bool("Calendar", "HolidayOfWeekPartOf" + std::to_string(i), s.HolidayPartOf[i]));
    ops.push_back(Int("StartOfWeek", s.StartOfWeek));
    ops.push_back(Int("MonthMode", s.MonthMode));
    ops.push_back(Int("WeekDayMode", s.WeekDayMode));
    ops.push_back(Bool("Calendar", "SameSize", s.SameSize));
    return ops;
}

std::vector<TIniOp> OptionsWrites(const TOptionsState &s, bool &weatherRefused)
{
    std::vector<TIniOp> ops;
    weatherRefused = false;
    if (s.WeatherField.empty())
        ops.push_back({TIniOp::TKind::Delete, "Weather", "URL", 0, {}});
    else if (!s.AcceptedAddress.empty())
        ops.push_back({TIniOp::TKind::String, "Weather", "URL", 0, s.WeatherField});
    else
        weatherRefused = true;
    ops.push_back(Bool("Calendar", "SpeakPlan", s.SpeakPlan));
    ops.push_back(Bool("Schedule", "IsAlarm", s.IsAlarm));
    if (s.IsAlarm)
        ops.push_back({TIniOp::TKind::Integer, "Schedule", "AlarmTime", s.AlarmTime > 0 ? s.AlarmTime : 5, {}});
    ops.push_back(Bool("Schedule", "IsTenmetu", s.IsTenmetu));
    // Read back as "TenmetuTime": the file's names do not mind letter case.
    if (s.IsTenmetu)
        ops.push_back(
            {TIniOp::TKind::Integer, "Schedule", "TenMetuTime", s.TenmetuTime > 0 ? s.TenmetuTime : 60, {}});
    return ops;
}

} // namespace veltra
