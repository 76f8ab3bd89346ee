/*
 * Gives the schedule windows their view of the program: questions about days, settings and month
 * windows are answered from the controller, and requests such as a repaint or a paused tick are
 * passed on to it. Month windows are looked up by number through one guarded helper, so a number
 * without a window gives an empty answer. Control also runs the other way: TWiredScheduleWindows
 * fills the controller's hub with callbacks into the schedule windows and empties them again in
 * its destructor. The hub entries are therefore usable only while that object lives.
 */
#include "app/schedule_host.h"

#include "app/main_form.h"
#include "calendar_window/calendar_windows.h"
#include "schedules/alarm_box.h"
#include "schedules/schedule_store.h"

#include <cmath>

namespace veltra {
namespace {

// Numbers count from 1, so 0 and anything above kMaxCalendars give null before the array is
// indexed. Without a settings object the answer is null too. The entry found may itself be null,
// so callers test the result.
TplCalendarForm *MonthWindow(const TVeltraMainForm &m, int calNo)
{
    if (!m.ConfigForm || calNo < 1 || calNo > kMaxCalendars)
        return nullptr;
    return m.Calendars->CalForm[calNo];
}

} // namespace

TScheduleStore *TScheduleHost::Store()
{
    return FMainForm.ScheduleStore.get();
}

IClock &TScheduleHost::Clock()
{
    return FMainForm.Clock;
}

TDateTime TScheduleHost::Today() const
{
    return FMainForm.Today();
}

bool TScheduleHost::IsStart() const
{
    return FMainForm.IsStart();
}

TWeeklyHolidays TScheduleHost::WeeklyHolidays() const
{
    const TWeekSettings &ws = FMainForm.WeekSettings();
    TWeeklyHolidays week;
    week.All = ws.HolidayAll;
    week.PartOf = ws.HolidayPartOf;
    week.NumberOf = ws.HolidayNumberOf;
    return week;
}

TAlarmSettings TScheduleHost::AlarmSettings() const
{
    // Until the settings object exists, a fixed answer with both flags false and both numbers 0
    // stands in for the stored settings.
    if (!FMainForm.ConfigForm)
        return {false, 0, false, 0};
    return FMainForm.Settings.Current().Alarms;
}

TDayInfo TScheduleHost::DayInfo(TDateTime d) const
{
    TDayInfo info = FMainForm.GetDayInfo(d);
    // Only the popup tells why a coming day has no forecast, and names the
    // source; the speech and the editor keep to the forecast's own words.
    if (!info.Weather.empty()) {
        if (!FMainForm.WeatherCredit.empty())
            info.Weather += "\r\n" + FMainForm.WeatherCredit;
        return info;
    }
    // Dates count in days with the time as the fraction, so both sides are floored to compare
    // whole days. With the clock at 45000.75, day 45009 is 9 ahead and gets the status text, while
    // 45010 is 10 ahead and stays without one, as do past days.
    const double ahead = std::floor(d) - std::floor(FMainForm.Clock.Now());
    if (ahead >= 0 && ahead < 10 && !FMainForm.WeatherStatus.isEmpty())
        info.Weather = FMainForm.WeatherStatus.toStdString();
    return info;
}

QImage TScheduleHost::WeatherPicture(int index) const
{
    // The hub entry may be unassigned, and calling an empty std::function would throw; a null
    // image is the answer then.
    return FMainForm.Windows.WeatherPicture ? FMainForm.Windows.WeatherPicture(index) : QImage();
}

void TScheduleHost::SpeakDay(TDateTime d, bool yearly, const QString &editorText)
{
    if (FMainForm.Windows.SpeakDay)
        FMainForm.Windows.SpeakDay(d, yearly, editorText);
}

int TScheduleHost::ActiveCalFormNo() const
{
    return FMainForm.ActiveCalFormNo;
}

void TScheduleHost::SetActiveCalFormNo(int calNo)
{
    FMainForm.ActiveCalFormNo = calNo;
}

void TScheduleHost::SetChosenDay(int calNo, TDateTime d)
{
    FMainForm.ScheduleFormNo = calNo;
    FMainForm.TempScheduleDate = d;
}

std::optional<int> TScheduleHost::WindowColor(int calNo) const
{
    // An empty optional keeps "no such window" apart from a window whose color is 0.
    if (const TplCalendarForm *form = MonthWindow(FMainForm, calNo))
        return form->Color();
    return std::nullopt;
}

QScreen *TScheduleHost::WindowScreen(int calNo) const
{
    const TplCalendarForm *form = MonthWindow(FMainForm, calNo);
    return form ? form->screen() : nullptr;
}

int TScheduleHost::WindowShowing(int year, int month) const
{
    // Searches from window 1 upwards, so if two windows show the same month the lower number wins.
    // A missing window is skipped and does not end the search. 0 can mean "none" because the
    // numbering starts at 1.
    if (FMainForm.ConfigForm) {
        for (int n = 1; n <= FMainForm.Settings.Current().Months.Count; ++n)
            if (const TplCalendarForm *f = FMainForm.Calendars->CalForm[n];
                f && f->Calendar->Year() == year && f->Calendar->Month() == month)
                return n;
    }
    return 0;
}

std::optional<TGridSpot> TScheduleHost::GridSpot(int calNo, const QPoint &globalPos) const
{
    const TplCalendarForm *form = MonthWindow(FMainForm, calNo);
    if (!form)
        return std::nullopt;
    const TplCalendarFormCalendar *grid = form->Calendar;
    TGridSpot spot;
    spot.Origin = grid->mapToGlobal(QPoint(0, 0));
    spot.Size = grid->size();
    // The pointer comes in screen coordinates and MouseCoord is given the grid's own: with the
    // grid's corner at (500, 300), a pointer at (530, 340) becomes (30, 40). Column and Row must
    // be filled here before DayAt below reads them.
    const QPoint p = grid->mapFromGlobal(globalPos);
    grid->MouseCoord(p.x(), p.y(), spot.Column, spot.Row);
    spot.Year = grid->Year();
    spot.Month = grid->Month();
    spot.Day = grid->Model().DayAt(spot.Column, spot.Row);
    spot.FontFamily = grid->GridFont().family();
    return spot;
}

void TScheduleHost::RepaintWindow(int calNo)
{
    if (TplCalendarForm *form = MonthWindow(FMainForm, calNo))
        form->Calendar->update();
}

void TScheduleHost::RepaintDay(TDateTime d)
{
    FMainForm.RepaintOneDayCalendar(d);
}

bool TScheduleHost::PauseTick()
{
    // The state is read before the stop, since it is what ResumeTick needs. This lets pauses nest:
    // an inner pause finds the timer stopped and returns false, so its resume does nothing and
    // only the outer one starts the tick again.
    const bool ticking = FMainForm.Timer1.isActive();
    FMainForm.Timer1.stop();
    return ticking;
}

void TScheduleHost::ResumeTick(bool wasRunning)
{
    if (wasRunning)
        FMainForm.Timer1.start();
}

void TScheduleHost::CatchUpWithDisk()
{
    if (CatchUp)
        CatchUp();
}

void TScheduleHost::SchedulesSaved()
{
    if (FMainForm.Windows.SchedulesSaved)
        FMainForm.Windows.SchedulesSaved();
}

TWiredScheduleWindows::TWiredScheduleWindows(TVeltraMainForm &mainForm)
    : Host(mainForm), Windows(Host), Watch(mainForm), FMainForm(mainForm)
{
    // What another program wrote goes on to the server too.
    Watch.Changed = [this] {
        Windows.Alarms->RefreshDayLists();
        Host.SchedulesSaved();
    };
    Notifications = CreateDesktopNotifications();
    // Only a raw pointer is lent here; the Notifications member keeps ownership.
    Windows.Alarms->Notifications = Notifications.get();
    Host.CatchUp = [this] { Watch.CatchUp(); };
    // These callbacks capture this object's address, so it must stay in place while the hub holds
    // them. An entry added here needs its counterpart in the destructor.
    TWindowHub &hub = mainForm.Windows;
    hub.ShowDayPopup = [this](int calNo) { Windows.ShowDayPopup(calNo); };
    hub.DayPopupTick = [this] { Windows.DayPopupTick(); };
    hub.DayPopupPointer = [this] { return Windows.DayPopupPointer(); };
    hub.OpenScheduleEditor = [this](int calNo, TDateTime date, bool yearly) {
        Windows.OpenScheduleEditor(calNo, date, yearly);
    };
    hub.ScheduleEditorVisible = [this] { return Windows.IsEditorVisible(); };
    hub.KeepEditorDraft = [this] { Windows.KeepEditorDraft(); };
    hub.OpenSearch = [this] { Windows.OpenSearch(); };
    hub.AlarmTick = [this] { Windows.AlarmTick(); };
    hub.IsBlinkDay = [this](TDateTime date, bool &inverted) { return Windows.IsBlinkDay(date, inverted); };
    hub.StopScheduleBlink = [this] { Windows.StopBlink(); };
    hub.RefreshScheduleLists = [this] {
        // Alarms is tested at the time of the call, so a refresh without it does nothing.
        if (Windows.Alarms)
            Windows.Alarms->RefreshDayLists();
    };
}

TWiredScheduleWindows::~TWiredScheduleWindows()
{
    // The destructor's body runs before the members are destroyed, so the entries are emptied
    // while the windows they call are still whole.
    TWindowHub &hub = FMainForm.Windows;
    hub.ShowDayPopup = nullptr;
    hub.DayPopupTick = nullptr;
    hub.DayPopupPointer = nullptr;
    hub.OpenScheduleEditor = nullptr;
    hub.ScheduleEditorVisible = nullptr;
    hub.KeepEditorDraft = nullptr;
    hub.OpenSearch = nullptr;
    hub.AlarmTick = nullptr;
    hub.IsBlinkDay = nullptr;
    hub.StopScheduleBlink = nullptr;
    hub.RefreshScheduleLists = nullptr;
}

} // namespace veltra
