/*
 * Turns the ini file into one TVeltraSettings value and turns the looks and weeks back into ini
 * writes. Reading starts from a value the caller supplies, replaces what the keys cover and checks
 * numbers on the way in, so later code can use them without range tests. The looks of single month
 * windows are read apart from that, one window at a time, with window 1 and the dialog's looks as
 * fallbacks. LooksWrites only builds the list of writes; it touches no file.
 */
#include "settings/veltra_settings.h"

#include "settings/ini_file.h"
#include "settings/jma_place.h"

namespace veltra {
namespace {

// Both bounds belong to the range. A value outside is replaced, not clamped: 300 for 0 to 255
// gives the fallback, not 255.
int InRange(int value, int low, int high, int fallback)
{
    return value >= low && value <= high ? value : fallback;
}

int PositiveOr(int value, int fallback)
{
    return value > 0 ? value : fallback;
}

} // namespace

// Members not set here keep the defaults of their structs.
TVeltraSettings FirstStartSettings(TDateTime today)
{
    TVeltraSettings s;
    s.Months.YearField = std::to_string(YearOf(today));
    s.Months.MonthField = std::to_string(MonthOf(today));
    s.MonthMode = 4;
    s.Week.WeekDayMode = 1;
    s.Week.HolidayAll = {true, false, false, false, false, false, true};
    return s;
}

// `s` is a copy of the start value, so what is not read here, such as the font faces and the Month
// array, passes through to the result.
TVeltraSettings ReadVeltraSettings(const TIniFile &ini, TVeltraSettings s, TDateTime today)
{
    // Window numbers index TLooks::Month, which has kMaxCalendars + 1 slots, so the upper bound
    // must stay tied to that constant.
    s.Months.Count = InRange(Read(ini, kCalendarCount), 1, kMaxCalendars, DefaultOf(kCalendarCount));
    s.Months.ShowMonth = InRange(Read(ini, kCalendarShowMonth), 0, 1, DefaultOf(kCalendarShowMonth));
    // One date feeds both fields, so they stay a matching pair: a date in March 2024 gives "2024"
    // and "3", without a leading zero.
    const TDateTime month = ReadOr(ini, kCalendarMonth, today);
    s.Months.YearField = std::to_string(YearOf(month));
    s.Months.MonthField = std::to_string(MonthOf(month));
    TLooks &l = s.Looks;
    l.BackColor = Read(ini, kCalendarBackColor);
    l.PanelColor = Read(ini, kCalendarPanelColor);
    l.HolidayTextColor = Read(ini, kCalendarHolidayTextColor);
    l.DayTextColor = Read(ini, kCalendarDayTextColor);
    l.AlphaBlend = InRange(Read(ini, kCalendarAlphaBlendValue), 0, 255, DefaultOf(kCalendarAlphaBlendValue));
    for (int i = 0; i < 7; ++i)
        s.Week.HolidayAll[i] = Read(ini, kCalendarHolidayOfWeek(i));
    for (int i = 0; i < 5; ++i)
        s.Week.HolidayNumberOf[i] = Read(ini, kCalendarHolidayOfWeekNumberOf(i));
    for (int i = 0; i < 7; ++i)
        s.Week.HolidayPartOf[i] = Read(ini, kCalendarHolidayOfWeekPartOf(i));
    s.Week.StartOfWeek = InRange(Read(ini, kCalendarStartOfWeek), 0, 6, DefaultOf(kCalendarStartOfWeek));
    s.MonthMode = InRange(Read(ini, kCalendarMonthMode), 0, 6, DefaultOf(kCalendarMonthMode));
    s.Week.WeekDayMode = InRange(Read(ini, kCalendarWeekDayMode), 0, 1, DefaultOf(kCalendarWeekDayMode));
    l.SameSize = Read(ini, kCalendarSameSize);
    l.TextBackColorOpaque = Read(ini, kCalendarTextBackColorOpaque);
    s.Forecast.Site = ReadWeatherSite(ini);
    s.Forecast.Source = WeatherSourceOf(ini);
    s.Forecast.Place = ReadJmaPlace(ini);
    s.Forecast.Address = Read(ini, kWeatherURL);
    s.CalDav.Address = Read(ini, kCalDavAddress);
    s.CalDav.User = Read(ini, kCalDavUser);
    s.SpeakPlan = Read(ini, kCalendarSpeakPlan);
    // With an option off, its lead time keeps the value that came in with `s`.
    TAlarmSettings &a = s.Alarms;
    a.Alarm = Read(ini, kScheduleIsAlarm);
    // A hand-edited lead time that is no positive number reads as the default.
    if (a.Alarm)
        a.AlarmLead = PositiveOr(Read(ini, kScheduleAlarmTime), DefaultOf(kScheduleAlarmTime));
    a.Blink = Read(ini, kScheduleIsTenmetu);
    if (a.Blink)
        a.BlinkLead = PositiveOr(Read(ini, kScheduleTenmetuTime), DefaultOf(kScheduleTenmetuTime));
    // The range test comes first because AlarmStyleOf turns any number but 1 and 2 into Box; a
    // stored 7 takes the key's default instead.
    a.Style = AlarmStyleOf(InRange(Read(ini, kScheduleAlarmStyle), 0, 2, DefaultOf(kScheduleAlarmStyle)));
    // Must follow the read of DayTextColor, or the font would carry the colour from before the
    // file was read.
    l.CalendarFont.Color = l.DayTextColor;
    return s;
}

// For n above 1, window 1 has to be read before, since its result is passed as `first`.
TMonthLooks ReadMonthLooks(const TIniFile &ini, int n, const TMonthLooks &first, const TLooks &looks)
{
    TMonthLooks m;
    m.Back = ReadOr(ini, kCalendarBackColorOf(n), first.Back);
    m.Transparent = Read(ini, kCalendarTransparentOf(n));
    m.Panel = ReadOr(ini, kCalendarPanelColorOf(n), first.Panel);
    // A missing key and a number out of range both end at the dialog's opacity: with AlphaBlend
    // 200, a stored 300 gives 200.
    m.Alpha = m.Transparent
                  ? 0
                  : InRange(ReadOr(ini, kCalendarAlphaBlendValueOf(n), looks.AlphaBlend), 0, 255, looks.AlphaBlend);
    m.HolidayText = ReadOr(ini, kCalendarHolidayTextColorOf(n), looks.HolidayTextColor);
    m.DayText = ReadOr(ini, kCalendarDayTextColorOf(n), looks.DayTextColor);
    m.TextOutline = ReadOr(ini, kCalendarTextOutlineOf(n), n > 1 && first.TextOutline);
    return m;
}

std::vector<TIniWrite> LooksWrites(const TVeltraSettings &s, const std::vector<TMonthLooks> &months)
{
    std::vector<TIniWrite> w;
    const int count = static_cast<int>(months.size());
    // Pairs window numbers from 1 with vector positions from 0: two months write key(1) from
    // months[0] and key(2) from months[1]. An empty vector adds nothing, and only the dialog's
    // values are written.
    auto perMonth = [&](auto key, auto member) {
        for (int n = 1; n <= count; ++n)
            w.push_back(Set(key(n), months[n - 1].*member));
    };
    const TLooks &l = s.Looks;
    w.push_back(Set(kCalendarBackColor, l.BackColor));
    perMonth(kCalendarBackColorOf, &TMonthLooks::Back);
    perMonth(kCalendarTransparentOf, &TMonthLooks::Transparent);
    w.push_back(Set(kCalendarPanelColor, l.PanelColor));
    perMonth(kCalendarPanelColorOf, &TMonthLooks::Panel);
    w.push_back(Set(kCalendarHolidayTextColor, l.HolidayTextColor));
    perMonth(kCalendarHolidayTextColorOf, &TMonthLooks::HolidayText);
    w.push_back(Set(kCalendarDayTextColor, l.DayTextColor));
    perMonth(kCalendarDayTextColorOf, &TMonthLooks::DayText);
    w.push_back(Set(kCalendarAlphaBlendValue, l.AlphaBlend));
    perMonth(kCalendarAlphaBlendValueOf, &TMonthLooks::Alpha);
    perMonth(kCalendarTextOutlineOf, &TMonthLooks::TextOutline);
    for (int i = 0; i < 7; ++i)
        w.push_back(Set(kCalendarHolidayOfWeek(i), s.Week.HolidayAll[i]));
    for (int i = 0; i < 5; ++i)
        w.push_back(Set(kCalendarHolidayOfWeekNumberOf(i), s.Week.HolidayNumberOf[i]));
    for (int i = 0; i < 7; ++i)
        w.push_back(Set(kCalendarHolidayOfWeekPartOf(i), s.Week.HolidayPartOf[i]));
    w.push_back(Set(kCalendarStartOfWeek, s.Week.StartOfWeek));
    w.push_back(Set(kCalendarMonthMode, s.MonthMode));
    w.push_back(Set(kCalendarWeekDayMode, s.Week.WeekDayMode));
    w.push_back(Set(kCalendarSameSize, l.SameSize));
    return w;
}

// Transparent keeps its default, false, so the opacity is taken over as it is.
TMonthLooks FirstStartMonthLooks(const TLooks &looks)
{
    TMonthLooks m;
    m.Back = looks.BackColor;
    m.Panel = looks.PanelColor;
    m.HolidayText = looks.HolidayTextColor;
    m.DayText = looks.DayTextColor;
    m.Alpha = looks.AlphaBlend;
    // New installations start outlined; the key is written with the first
    // start's looks.
    m.TextOutline = true;
    return m;
}

} // namespace veltra
