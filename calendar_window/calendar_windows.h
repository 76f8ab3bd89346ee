// The set of month windows and their back windows: creation, placement,
// captions, looks and sizes. The controller owns the set; the settings
// dialog and the schedule windows reach the windows through it.
#pragma once

#include "calendar_window/back_window.h"
#include "calendar_window/month_grid_model.h"
#include "model/month_geometry.h"
#include "calendar_window/month_window.h"
#include "calendar_window/opacity.h"
#include "platform/window_stack.h"
#include "settings/config_keys.h"
#include "settings/month_looks.h"
#include "settings/settings_store.h"

#include <QFont>
#include <QObject>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace veltra {

class TIniFile;

// The settings the windows are built and dressed from, as Qt values.
struct TCalendarWindowsSettings {
    int Count = 1;
    int ShowMonth = 0;
    std::string YearField, MonthField;
    int MonthMode = 4;
    bool SameSize = true;
    TColor BackColor = 0, PanelColor = 0, HolidayTextColor = 0, DayTextColor = 0;
    int AlphaBlend = 87;
    QFont CalendarFont;
    QColor CalendarFontColor;
    QFont SystemFont;
    QString FontName;
    // The first start's looks stay until they are written to "Config.ini".
    bool FirstStartLooks = false;
};

// What the set asks of the program.
class ICalendarWindowsHost {
public:
    virtual ~ICalendarWindowsHost() = default;
    // The host every month window and back window is created with.
    virtual ICalendarFormHost &FormHost() = 0;
    virtual IWindowStack &Stack() = 0;
    virtual int ShowTimeCalendarNo() const = 0;
    // The number of today's window as stored, for the first month at start-up.
    virtual int StoredTodayCalendarNo() const = 0;
    virtual QString TimeText() const = 0;
    // The first month shown is now `first`.
    virtual void FirstMonthChanged(TDateTime first) = 0;
    // The windows 1..count were arranged at `places`; a later end of any
    // kind must not lose them.
    virtual void WindowsArranged(const std::vector<TRect> &places) = 0;
};

class TCalendarWindows : public QObject, public IMonthGeometry, public IMonthLooks {
    Q_OBJECT
public:
    // The windows follow `settings`: their looks, the weeks, "same size".
    TCalendarWindows(ICalendarWindowsHost &host, TSettingsStore &settings);
    ~TCalendarWindows() override;

    // IMonthLooks
    bool Exists(int n) const override { return Form(n) && Back(n); }
    TMonthFonts Fonts(int n) const override;
    TMonthOpacity OpacityOf(int n) const override;
    void SetOpacity(int n, int alpha) override { SetAlpha(n, alpha); }
    int Width(int n) const override;
    int Height(int n) const override;
    void SetSize(int n, int width, int height) override;
    void FitSizes(int n, bool toAll) override { Resized(n, toAll); }
    void ApplyCalendarFont(int calNo) override;
    void SetUp(bool hideFirst) override;
    bool FirstShownMonth(int &year, int &month) const override;
    void SavePanelFonts() const override;

    // IMonthGeometry (calendar_windows_geometry.cpp)
    std::optional<TGridSpot> GridSpot(int calNo, const QPoint &globalPos) const override;
    QScreen *WindowScreen(int calNo) const override;
    std::optional<int> WindowColor(int calNo) const override;
    int WindowShowing(int year, int month) const override;
    void RepaintWindow(int calNo) override;
    void RepaintDays(const TChangedDays &days) override;

    // Month window n, or null when n is out of 1..12 or it was never created.
    TplCalendarForm *Form(int n) const { return n >= 1 && n <= kMaxCalendars ? CalForm[n] : nullptr; }
    TBackForm *Back(int n) const { return n >= 1 && n <= kMaxCalendars ? ABackForm[n] : nullptr; }
    // The shown window showing the month of `d`, or null.
    TplCalendarForm *FormShowing(TDateTime d) const;

    // Creates the missing windows of the settings' count (first start,
    // stored place or beside the others), dresses and shows them.
    void SetupCalendarForms();
    // Lays the windows of the count out as a grid in the work area and
    // stores their places.
    void ArrangeWindows();
    // Hides every window, shown or not, before the count changes.
    void HideAll();
    void ChangeCalendarPanelCaption();
    // Month navigation of window 1, after its date moved.
    void ChangeCalendarMonth();
    // The first month shown is now `dd`.
    void InitDate(TDateTime dd);
    // Which window shows today's month (0 for none).
    int TodayCalendarNo(TDateTime today) const;
    // Moves every shown month on so that the window of `todayCalendarNo`
    // shows today's month; the new first month.
    TDateTime MoveMonthsFor(TDateTime today, int todayCalendarNo);

    // Month n's looks: read as one value from the settings file (null: the
    // settings' own), then applied and kept in the settings.
    void LoadCalendarLooks(int n, const TIniFile *ini);
    // The dialog's opacity slider on month n.
    void SetAlpha(int calNo, int value);
    void RepaintCalendars();
    void RepaintOneDayCalendar(TDateTime d);
    void RestackBackWindows();
    // Shows or hides every window of the count.
    void SetShown(bool show);
    // Whether the calendar is shown at all.
    bool Shown() const { return FShown; }

    // Lays window calNo out for its current size.
    void SetCalendarSize(int calNo);
    // After window calNo took a new size: laid out, with `toAll` every other
    // window takes the same size, and the back windows follow.
    void Resized(int calNo, bool toAll);
    // Every window of the count takes window 1's size.
    void SameSizeAsFirst();
    // The first day of window 1's month and the last of window Count's;
    // false before the windows are made.
    bool ShownDays(TDateTime &first, TDateTime &last) const;

    std::array<TplCalendarForm *, kMaxCalendars + 1> CalForm{};
    std::array<TBackForm *, kMaxCalendars + 1> ABackForm{};
    // Windows of the count, as last set up.
    int Count = 1;
    bool CalFormShowing = false;
    bool FontChangedByBtn = false;
    std::array<TColor, kMaxCalendars + 1> HolidayTextColor{};
    std::array<TColor, kMaxCalendars + 1> NoHolidayTextColor{};
    std::array<bool, kMaxCalendars + 1> PanelFontDataExist{};
    TCalendarOpacity Opacity{ABackForm};

signals:
    // The months shown moved or their count changed.
    void ShownDaysChanged(veltra::TDateTime first, veltra::TDateTime last);
    // The first month shown is now `first`, for the lists that count from it.
    void FirstMonthChanged(veltra::TDateTime first);

private:
    TCalendarWindowsSettings Settings() const;
    // The settings changed: the months follow their own looks as the
    // settings now hold them, the captions and the grids follow the weeks.
    void SettingsChanged(TSettingsParts parts);
    // Month n's looks onto its window: all of them when `dressing` it at
    // its set-up, else those that differ.
    void ApplyMonthLooks(int n, const TMonthLooks &looks, bool dressing);
    // Looks, date, size and shape of a made month, then on the screen at the
    // bottom of the stack with its back window beneath it.
    void ShowCalendarForm(int n, TDateTime firstMonth, const TIniFile *ini);
    // False when the window has no place of its own yet and the windows are
    // to be arranged.
    bool CreateCalendarForm(int n, int createdInPass, bool hasIni, const TIniFile *ini,
                            const TCalendarWindowsSettings &s);
    std::vector<TRect> PlaceArranged();
    void ShrinkCaptionWhile(TBevelLabel *label, const std::function<bool()> &tooWide);

    ICalendarWindowsHost &FHost;
    TSettingsStore &FSettings;
    bool FShown = true;
    // Months whose looks were loaded: the others are not dressed yet.
    std::array<bool, kMaxCalendars + 1> FLoaded{};
    // "Same size" as the windows last followed it.
    bool FSameSize = true;
};

} // namespace veltra
