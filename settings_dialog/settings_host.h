// What the settings object and its dialog change outside themselves: the
// month windows and their looks, the tray menu's check marks, the tick, the
// schedules' blinking, the forecast and messages. The program implements it
// (app/settings_host.*); the dialog's tests put a stand-in.
#pragma once

#include "platform/color_math.h"
#include "platform/date_time.h"

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

#include <exception>
#include <string>
#include <vector>

namespace veltra {

// One month window's looks, as the dialog shows and stores them.
struct TWindowLooksView {
    TColor GridBack = 0;   // the grid's background, as stored
    TColor FormBack = 0;   // the month window's background
    TColor BackWindow = 0; // the back window's colour
    TColor Panel = 0;
    TColor HolidayText = 0;
    TColor DayText = 0;       // the grid's text colour, as stored
    TColor NoHolidayText = 0; // the weekday text colour last given
    bool Transparent = false;
    int Alpha = 0;
    bool TextOutline = false;
    QFont GridFont, PanelFont;
    QColor PanelFontColor;
    QSize Size;
};

class ISettingsHost {
public:
    virtual ~ISettingsHost() = default;

    // The program.
    virtual bool IsStart() const = 0;
    virtual TDateTime Today() const = 0;
    virtual std::string DataFolder() const = 0;
    virtual void ShowMessage(const QString &text) = 0;
    // A failed write of settings, explained as the controller does.
    virtual void ReportWriteError(const std::exception &e) = 0;
    virtual bool OpenAddress(const QString &address) = 0;
    virtual void ShowHelp() = 0;
    // The version window; false when the program has none.
    virtual bool CanShowVersion() const = 0;
    virtual void ShowVersion() = 0;
    // A day's blinking: stopped when the dialog turns it off or changes
    // its length.
    virtual void StopBlink() = 0;

    // The one-second tick: start-up ends with its start; a pause answers
    // whether it was running.
    virtual void FinishStart() = 0;
    virtual bool PauseTick() = 0;
    virtual void StartTick() = 0;

    // The month windows.
    // Creates and shows the windows of the count, hiding all first when
    // `hideFirst`; then today's window is known again.
    virtual void SetupWindows(bool hideFirst) = 0;
    // Which window shows today's month, after the months moved.
    virtual void UpdateTodayCalendarNo() = 0;
    virtual bool WindowExists(int calNo) const = 0;
    virtual TWindowLooksView WindowLooks(int calNo) const = 0;
    // Looks of windows 1..count for storing, window 1 first.
    virtual std::vector<TWindowLooksView> ShownLooks() const = 0;
    // Year and month window 1 shows; false when there is none.
    virtual bool FirstShownMonth(int &year, int &month) const = 0;
    // The header font of every window into its font file; throws.
    virtual void SavePanelFonts() const = 0;
    virtual void ChangeCaptions() = 0;
    virtual void RepaintCalendars() = 0;
    virtual void ApplyCalendarFont(int calNo) = 0;
    virtual void ApplyCalendarBackColor(int calNo) = 0;
    virtual void SetDayTextColor(int calNo, TColor c) = 0;
    virtual void SetHolidayTextColor(int calNo, TColor c) = 0;
    virtual void SetPanelColor(int calNo, TColor c) = 0;
    virtual void SetAlpha(int calNo, int value) = 0;
    virtual void SetTextOutline(int calNo, bool outline) = 0;
    // While a font chosen with the button is applied, windows keep it
    // rather than fit the font to their size.
    virtual void SetFontChangedByBtn(bool changed) = 0;
    // Window calNo takes `size`; Resized then lays it out, with `toAll`
    // gives every window its size, and fits the back windows.
    virtual void SetWindowSize(int calNo, QSize size) = 0;
    virtual void Resized(int calNo, bool toAll) = 0;
    virtual void SameSizeAsFirst() = 0;
    // CalDAV sync: the password into the desktop's secret store for that
    // address and user; the settings were stored, sync with them.
    virtual void StoreCalDavPassword(const std::string &address, const std::string &user, const std::string &password)
    {
        (void)address, (void)user, (void)password;
    }
    virtual void CalDavSettingsChanged() {}
};

} // namespace veltra
