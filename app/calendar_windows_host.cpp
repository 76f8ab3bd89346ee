#include "app/calendar_windows_host.h"

#include "app/main_form.h"
#include "calendar_window/window_layout.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"
#include "settings/qt_font_record.h"
#include "settings_dialog/config_form.h"

namespace veltra {

ICalendarFormHost &TCalendarWindowsHost::FormHost()
{
    return FMain;
}

IWindowStack &TCalendarWindowsHost::Stack()
{
    return FMain.Stack;
}

TCalendarWindowsSettings TCalendarWindowsHost::Settings() const
{
    const TVeltraSettings &v = FMain.Settings.Current();
    TCalendarWindowsSettings s;
    s.Count = v.Months.Count;
    s.ShowMonth = v.Months.ShowMonth;
    s.YearField = v.Months.YearField;
    s.MonthField = v.Months.MonthField;
    s.MonthMode = v.MonthMode;
    s.SameSize = v.Looks.SameSize;
    s.BackColor = v.Looks.BackColor;
    s.PanelColor = v.Looks.PanelColor;
    s.HolidayTextColor = v.Looks.HolidayTextColor;
    s.DayTextColor = v.Looks.DayTextColor;
    s.AlphaBlend = v.Looks.AlphaBlend;
    s.CalendarFont = FontFromRecord(v.Looks.CalendarFont);
    s.CalendarFontColor = ColorToQColor(v.Looks.CalendarFont.Color);
    s.SystemFont = FontFromRecord(v.Looks.SystemFont);
    s.FontName = QString::fromStdString(v.Looks.CalendarFont.Name);
    s.FirstStartLooks = v.Looks.FirstStartLooks;
    return s;
}

void TCalendarWindowsHost::SetMonthFields(int year, int month)
{
    TVeltraSettings s = FMain.Settings.Current();
    s.Months.YearField = std::to_string(year);
    s.Months.MonthField = std::to_string(month);
    FMain.Settings.Apply(s, kMonthsPart);
}

std::string TCalendarWindowsHost::DataFolder() const
{
    return FMain.DataFolda.toStdString();
}

int TCalendarWindowsHost::ShowTimeCalendarNo() const
{
    return FMain.ShowTimeCalendarNo;
}

int TCalendarWindowsHost::StoredTodayCalendarNo() const
{
    return FMain.TodayCalendarNo;
}

QString TCalendarWindowsHost::TimeText() const
{
    return FMain.TimeText();
}

bool TCalendarWindowsHost::CalendarsShown() const
{
    return FMain.MenuShowCalendar && FMain.MenuShowCalendar->isChecked();
}

void TCalendarWindowsHost::FirstMonthChanged(TDateTime first)
{
    if (FMain.ConfigForm)
        FMain.ConfigForm->InitDate(first);
    FMain.ScheduleFormNo = 1;
    FMain.TempScheduleDate = first;
}

void TCalendarWindowsHost::WindowsArranged(const std::vector<TRect> &places)
{
    try {
        TIniFile ini(ConfigIniPath(DataFolder()));
        ApplyIniWrites(ini, WindowPlaceWrites(places));
    } catch (const std::exception &e) {
        FMain.ReportWriteError(e);
    }
}

} // namespace veltra
