/*
 * Answers the month window set out of the main form's own fields, and passes its changes back to
 * the form or to the settings file.
 */
#include "app/calendar_windows_host.h"

#include "app/main_form.h"
#include "calendar_window/window_layout.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"

namespace veltra {

ICalendarFormHost &TCalendarWindowsHost::FormHost()
{
    return FMain;
}

IWindowStack &TCalendarWindowsHost::Stack()
{
    return FMain.Stack;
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

void TCalendarWindowsHost::FirstMonthChanged(TDateTime first)
{
    FMain.ScheduleFormNo = 1;
    FMain.TempScheduleDate = first;
}

void TCalendarWindowsHost::WindowsArranged(const std::vector<TRect> &places)
{
    // Opening the file and writing it both lie inside the try, so a failure of either is reported
    // by the form and does not reach the windows.
    try {
        TIniFile ini(FMain.Settings.ConfigIniFile());
        ApplyIniWrites(ini, WindowPlaceWrites(places));
    } catch (const std::exception &e) {
        FMain.ReportWriteError(e);
    }
}

} // namespace veltra
