/*
 * Gives the month windows access to the main form and its settings form through one interface.
 * Questions are answered from the live objects at the moment of the call, and this class keeps no
 * copy. Changes travel the other way: a new first month goes back into the forms, and window
 * places go to the settings file. The settings form may be absent, and the methods that use it
 * check for that.
 */
#include "app/calendar_windows_host.h"

#include "app/main_form.h"
#include "calendar_window/window_layout.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"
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

// Fills a new struct on each call; without a settings form the struct's own defaults are returned.
TCalendarWindowsSettings TCalendarWindowsHost::Settings() const
{
    TCalendarWindowsSettings s;
    const TVeltraConfigForm *c = FMain.ConfigForm;
    if (!c)
        return s;
    s.Count = c->CalendarCount;
    s.ShowMonth = c->ShowMonth;
    s.YearField = c->CalendarYearText.toStdString();
    s.MonthField = c->CalendarMonthText.toStdString();
    s.MonthMode = c->MonthMode;
    s.SameSize = c->SameSize;
    s.BackColor = c->CalendarBackColor;
    s.PanelColor = c->CalendarPanelColor;
    s.HolidayTextColor = c->HolidayTextColor;
    s.DayTextColor = c->DayTextColor;
    s.AlphaBlend = c->AlphaBlend;
    s.CalendarFont = c->CalendarFont;
    s.CalendarFontColor = c->CalendarFontColor;
    s.SystemFont = c->SystemFont;
    s.FontName = c->FontName;
    s.FirstStartLooks = c->FirstStartLooksInForce();
    return s;
}

// The fields hold text, and Settings hands the same two fields back as YearField and MonthField.
void TCalendarWindowsHost::SetMonthFields(int year, int month)
{
    if (!FMain.ConfigForm)
        return;
    FMain.ConfigForm->CalendarYearText = QString::number(year);
    FMain.ConfigForm->CalendarMonthText = QString::number(month);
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

// The schedule form number and date are set even when there is no settings form.
void TCalendarWindowsHost::FirstMonthChanged(TDateTime first)
{
    if (FMain.ConfigForm)
        FMain.ConfigForm->InitDate(first);
    FMain.ScheduleFormNo = 1;
    FMain.TempScheduleDate = first;
}

void TCalendarWindowsHost::WindowsArranged(const std::vector<TRect> &places)
{
    // A standard exception from opening or writing the file is reported through the main form and
    // does not reach the window code.
    try {
        TIniFile ini(ConfigIniPath(DataFolder()));
        ApplyIniWrites(ini, WindowPlaceWrites(places));
    } catch (const std::exception &e) {
        FMain.ReportWriteError(e);
    }
}

} // namespace veltra
