/*
 * Carries out what the settings object and its dialog ask for, by passing it to the controller,
 * its tick timer or its set of month windows. Most methods forward a single call; version, blink,
 * password and sync requests leave as the controller's signals. The methods that copy window looks
 * do more, since a month window or its back window may be missing. Nothing is cached here, so
 * answers show the controller's state at the moment of the call.
 */
#include "app/settings_host.h"

#include "app/main_form.h"
#include "calendar_window/calendar_windows.h"

namespace veltra {

bool TSettingsHost::IsStart() const
{
    return FMain.IsStart();
}

TDateTime TSettingsHost::Today() const
{
    return FMain.Today();
}

std::string TSettingsHost::DataFolder() const
{
    return FMain.DataFolda.toStdString();
}

void TSettingsHost::ShowMessage(const QString &text)
{
    FMain.ShowMessage(text);
}

void TSettingsHost::ReportWriteError(const std::exception &e)
{
    FMain.ReportWriteError(e);
}

bool TSettingsHost::OpenAddress(const QString &address)
{
    // Without an opener assigned the answer is false, the same as when the opener itself reports
    // failure.
    return FMain.OpenAddress && FMain.OpenAddress(address);
}

void TSettingsHost::ShowHelp()
{
    FMain.MenuHelpClick();
}

bool TSettingsHost::CanShowVersion() const
{
    // Asks about the very signal that ShowVersion emits, so the two must keep naming the same one.
    return FMain.Answered(&TVeltraMainForm::VersionRequested);
}

void TSettingsHost::ShowVersion()
{
    emit FMain.VersionRequested();
}

void TSettingsHost::StopBlink()
{
    emit FMain.BlinkStopRequested();
}

void TSettingsHost::FinishStart()
{
    // The start flag is cleared before the timer runs, so that no tick comes while the program
    // still counts as starting.
    FMain.SetIsStart(false);
    FMain.Timer1.start();
}

bool TSettingsHost::PauseTick()
{
    // Read before stopping, so the caller learns whether there is a tick to start again.
    const bool ticking = FMain.Timer1.isActive();
    FMain.Timer1.stop();
    return ticking;
}

void TSettingsHost::StartTick()
{
    // This starts the timer whatever its earlier state, so after PauseTick the caller has to look
    // at the returned value first. On a timer already running, QTimer begins the interval anew.
    FMain.Timer1.start();
}

void TSettingsHost::SetupWindows(bool hideFirst)
{
    // Hiding has to come before the setup, which then works on windows already out of sight.
    if (hideFirst)
        FMain.Calendars->HideAll();
    FMain.Calendars->SetupCalendarForms();
}

void TSettingsHost::UpdateTodayCalendarNo()
{
    // The number is stored, not worked out on demand, so it needs this call again once the day or
    // the months shown have changed.
    FMain.TodayCalendarNo = FMain.Calendars->TodayCalendarNo(FMain.Today());
}

bool TSettingsHost::WindowExists(int calNo) const
{
    return FMain.Calendars->Form(calNo) != nullptr;
}

TWindowLooksView TSettingsHost::WindowLooks(int calNo) const
{
    TWindowLooksView v;
    const TCalendarWindows &w = *FMain.Calendars;
    const TplCalendarForm *f = w.Form(calNo);
    // A missing window gives the view's default values, which look like any other answer;
    // WindowExists tells the two apart.
    if (!f)
        return v;
    v.GridBack = f->Calendar->Color();
    v.FormBack = f->Color();
    v.Panel = f->PanelColor();
    v.HolidayText = w.HolidayTextColor[calNo];
    v.DayText = QColorToColor(f->Calendar->FontColor());
    v.NoHolidayText = w.NoHolidayTextColor[calNo];
    v.Transparent = w.Opacity.IsCalFormTransparent[calNo];
    v.TextOutline = f->TextOutline();
    // The back window is tested separately: without it BackWindow and Alpha keep their defaults
    // while the rest is still filled.
    if (const TBackForm *b = w.Back(calNo)) {
        v.BackWindow = b->Color();
        v.Alpha = b->AlphaBlendValue();
    }
    v.GridFont = f->Calendar->GridFont();
    v.PanelFont = f->PanelFont();
    v.PanelFontColor = f->PanelFontColor();
    v.Size = f->size();
    return v;
}

std::vector<TWindowLooksView> TSettingsHost::ShownLooks() const
{
    std::vector<TWindowLooksView> out;
    const TCalendarWindows &w = *FMain.Calendars;
    for (int n = 1; n <= w.Count; ++n) {
        // Stopping at the first gap keeps the positions dependable: entry 0 is window 1, entry 1
        // is window 2. With three windows and no back window for the second, only the first is
        // returned.
        if (!w.Form(n) || !w.Back(n))
            break;
        out.push_back(WindowLooks(n));
    }
    return out;
}

bool TSettingsHost::FirstShownMonth(int &year, int &month) const
{
    const TplCalendarForm *first = FMain.Calendars->Form(1);
    // On false, year and month are left as the caller set them.
    if (!first)
        return false;
    year = first->Calendar->Year();
    month = first->Calendar->Month();
    return true;
}

void TSettingsHost::SavePanelFonts() const
{
    FMain.Calendars->SavePanelFonts();
}

void TSettingsHost::ChangeCaptions()
{
    FMain.Calendars->ChangeCalendarPanelCaption();
}

void TSettingsHost::RepaintCalendars()
{
    FMain.Calendars->RepaintCalendars();
}

void TSettingsHost::ApplyCalendarFont(int calNo)
{
    FMain.Calendars->ApplyCalendarFont(calNo);
}

void TSettingsHost::ApplyCalendarBackColor(int calNo)
{
    FMain.Calendars->ApplyCalendarBackColor(calNo);
}

void TSettingsHost::SetDayTextColor(int calNo, TColor c)
{
    FMain.Calendars->SetDayTextColor(calNo, c);
}

void TSettingsHost::SetHolidayTextColor(int calNo, TColor c)
{
    FMain.Calendars->SetHolidayTextColor(calNo, c);
}

void TSettingsHost::SetPanelColor(int calNo, TColor c)
{
    FMain.Calendars->SetPanelColor(calNo, c);
}

void TSettingsHost::SetAlpha(int calNo, int value)
{
    FMain.Calendars->SetAlpha(calNo, value);
}

void TSettingsHost::SetTextOutline(int calNo, bool outline)
{
    if (TplCalendarForm *f = FMain.Calendars->Form(calNo))
        f->SetTextOutline(outline);
}

void TSettingsHost::SetFontChangedByBtn(bool changed)
{
    FMain.Calendars->FontChangedByBtn = changed;
}

void TSettingsHost::SetWindowSize(int calNo, QSize size)
{
    if (TplCalendarForm *f = FMain.Calendars->Form(calNo))
        f->resize(size);
}

void TSettingsHost::Resized(int calNo, bool toAll)
{
    FMain.Calendars->Resized(calNo, toAll);
}

void TSettingsHost::SameSizeAsFirst()
{
    FMain.Calendars->SameSizeAsFirst();
}

void TSettingsHost::StoreCalDavPassword(const std::string &address, const std::string &user,
                                        const std::string &password)
{
    // The password only passes through as a signal argument; this object keeps no copy.
    emit FMain.CalDavPasswordGiven(address, user, password);
}

void TSettingsHost::CalDavSettingsChanged()
{
    emit FMain.SyncWanted();
}

} // namespace veltra
