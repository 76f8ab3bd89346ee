// The hidden controller of the program: owns the tray icon, the popup menu,
// the one-second timer and the state the month windows share, answers the
// month windows' requests and tells through its signals what the person
// asked of the other parts. Never shown.
#pragma once

#include "app/layout_store_delay.h"
#include "app/popup_menu.h"
#include "app/tick.h"
#include "calendar_window/calendar_windows.h"
#include "calendar_window/day_memo.h"
#include "calendar_window/month_window.h"
#include "calendar_window/window_layout.h"
#include "platform/clock.h"
#include "platform/key_state.h"
#include "platform/single_instance.h"
#include "platform/top_level_windows.h"
#include "platform/window_stack.h"
#include "model/changed_days.h"
#include "model/day_source.h"
#include "model/month_geometry.h"
#include "model/program_shell.h"
#include "rules/almanac_lookup.h"
#include "schedules/icalendar.h"
#include "settings/settings_store.h"

#include <QAction>
#include <QMenu>
#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace veltra {

class TScheduleStore;
class TCalendarWindowsHost;

class TVeltraMainForm : public QObject, public ICalendarFormHost, public IProgramShell, public IMonthChoice {
    Q_OBJECT
public:
    TVeltraMainForm(IClock &clock, IKeyState &keys, IWindowStack &stack, TSettingsStore &settings);
    ~TVeltraMainForm() override;

    // Start-up steps of the controller: data folder, tray icon, menu, the
    // values read at program start.
    void FormCreate();
    // Stores the layout of the windows; never refuses.
    void FormCloseQuery();
    // The one way out: the end command, SIGTERM/SIGINT and the session's end.
    // Stores the layout the first time; every call asks the event loop to
    // end, also one made before the loop runs.
    void Close();
    static constexpr std::uint32_t kLayoutStoreDelayMs = TLayoutStoreDelay::kDelayMs;
    // A failed write of settings, for the user: a settings file made
    // read-only or unusable is explained once a run, anything else each time.
    void ReportWriteError(const std::exception &e) override;

    // The one-second tick: every step of Tick, in its order.
    void Timer1Timer();
    // The controller's own steps of the tick: today's mark moving at a new
    // day; then, after the alarms, the move to the next month, the layout's
    // delayed store, the clock and the back windows' restacking.
    void DayChangeStep();
    void MonthClockAndStackStep();
    TTick Tick;
    void RepaintOneDayCalendar(TDateTime d) { Calendars->RepaintOneDayCalendar(d); }
    std::string GetSekki(TDateTime d) const override;
    QString TimeText() const;
    // Wheel handling for the active calendar, at a global cursor position.
    void HandleWheel(int wheelDelta, const QPoint &globalPos);
    void ShowGridPopup(int calNo, const QPoint &globalPos);
    // The program gaining and losing the focus (app/desktop_presence.cpp).
    void ApplicationEvents1Activate();
    void ApplicationEvents1Deactivate();
    // The tray's openers of the popup menu (app/menu_commands.cpp).
    void ShowTrayPopup(const QPoint &globalPos);
    void TrayIconLeftClick();

    // ICalendarFormHost
    bool IsStart() const override { return FIsStart; }
    const TWeekSettings &WeekSettings() const override;
    TColor HolidayTextColor(int calNo) const override;
    TColor NoHolidayTextColor(int calNo) const override;
    bool TextBackColorOpaque() const override;
    TDateTime Today() const override;
    bool IsBlinkDay(TDateTime date, bool &inverted) const override;
    TDayCellData DayCell(TDateTime date) const override;
    bool IsHoliday(TDateTime date, std::string &name) const override;
    bool IsEditorVisible() const override { return FEditorVisible; }
    void SetActiveCalFormNo(int calNo) override { ActiveCalFormNo = calNo; }
    void OnFormActivateEvent(TplCalendarForm *form) override;
    void OnFormDeactivateEvent(TplCalendarForm *form) override;
    void OnCalendarPanelClickEvent(TplCalendarForm *form) override;
    void OnCalendarClickEvent(TplCalendarForm *form, const QPoint &gridPos) override;
    void ShowHeaderPopup(TplCalendarForm *form, const QPoint &globalPos) override;
    void ShowSizeHint(TplCalendarForm *form, const QPoint &globalPos) override;
    void HideSizeHint() override;
    void ShowHintForm(int calNo) override;
    QPoint LastHintMousePos() const override { return FDayPopupPointer; }
    void ToggleTransparent(int calNo) override;
    void NavigateTo(TDateTime first) override;
    void ShowMessage(const QString &text) override;
    QRect WorkArea() const override;

    // IProgramShell (also IsStart and ShowMessage above)
    void OpenHelp() override { MenuHelpClick(); }
    void OpenVersion() override { emit VersionRequested(); }
    bool HasVersion() const override { return Answered(&TVeltraMainForm::VersionRequested); }
    bool OpenInBrowser(const QString &address) override { return OpenAddress && OpenAddress(address); }
    bool PauseTick() override;
    void ResumeTick(bool wasRunning) override;
    // IMonthChoice (also SetActiveCalFormNo above)
    int ActiveWindowNo() const override { return ActiveCalFormNo; }
    void SetChosenDay(int calNo, TDateTime d) override;

    // What the other parts tell: the editor shown or hidden, where the day
    // popup appeared, the blinking day and its phase.
    void SetEditorVisible(bool visible) { FEditorVisible = visible; }
    void SetDayPopupPointer(QPoint pointer) { FDayPopupPointer = pointer; }
    // What the cells show of a day, once the program knows more than the
    // store (other programs' events); null: the store alone.
    void SetDaySource(const IDaySource *days) { FDaySource = days; }
    void SetBlink(bool doing, TDateTime day, bool inverted);
    // A sync failed: said in the tray when there is one, else in a box.
    void ShowSyncFailure(const QString &text);
    // The session is ending: drafts are kept and the layout stored.
    void SessionEnding();
    // Whether something answers one of the signals below: an item whose
    // window is not part of the program stays grey.
    template <class Signal> bool Answered(Signal signal) const
    {
        return isSignalConnected(QMetaMethod::fromSignal(signal));
    }

    IClock &Clock;
    IKeyState &Keys;
    IWindowStack &Stack;
    // The settings; the tray menu's check marks follow them.
    TSettingsStore &Settings;
    // The month windows and their back windows.
    std::unique_ptr<TCalendarWindows> Calendars;
    // Asks for the .ics file of an export (true) or an import; empty when
    // cancelled. Unset: the file dialog. Tests answer without a dialog.
    std::function<QString(bool forSaving)> PickScheduleFile;
    // The desktop's opener for web addresses and files; tests put their own.
    std::function<bool(const QString &)> OpenAddress;
    std::function<bool(const QString &)> OpenFile;
    // The desktop's top-level windows, for the overlap test; none offscreen.
    ITopLevelWindows *TopLevels = nullptr;

    QString Folda;
    QString DataFolda;
    // Another program runs on the data folder: FormCreate stopped before
    // touching anything in it.
    bool DataFolderInUse = false;
    // The data folder could not be made in DataFolderAttempts tries, a
    // second apart: why, for the person. FormCreate stopped there.
    QString DataFolderError;
    int DataFolderAttempts = 30;
    static constexpr unsigned long kDataFolderRetryMs = 1000;
    void SetIsStart(bool v);
    TDateTime CurrentDate = 0;
    QPointer<QSystemTrayIcon> TrayIcon1;
    std::array<QAction *, 13> SubMenuCalendarCount{};
    // The schedule store; null until the schedules are part of the build.
    std::unique_ptr<TScheduleStore> ScheduleStore;
    int TodayCalendarNo = 0;
    int ShowTimeCalendarNo = 0;
    int ActiveCalFormNo = 0;
    int ScheduleFormNo = 0;
    TDateTime TempScheduleDate = 0;

    QMenu *PopupMenu1 = nullptr;
    QTimer Timer1;
    QAction *MenuEditSchedule = nullptr;
    QAction *MenuShowConfig = nullptr;
    QAction *MenuSearchSchedule = nullptr;
    QAction *MenuExportSchedules = nullptr;
    QAction *MenuImportSchedules = nullptr;
    QAction *MenuSameSize = nullptr;
    QAction *MenuTextBackColorOpaque = nullptr;
    QAction *MenuTransparentColor = nullptr;
    QAction *MenuNoTransparentColor = nullptr;
    QAction *MenuShowTime = nullptr;
    QAction *MenuWhatDay = nullptr;
    QAction *MenuShowWeatherSite = nullptr;
    QAction *MenuHelp = nullptr;
    QAction *MenuVersion = nullptr;
    QAction *MenuArrange = nullptr;
    QAction *MenuShowCalendar = nullptr;
    QAction *MenuEnd = nullptr;

signals:
    // A day's schedule asked for (a click on a day, the menu); `yearly`: its
    // every-year entry.
    void ScheduleEditorRequested(int calNo, veltra::TDateTime date, bool yearly);
    // The pointer rests over month window `calNo`.
    void DayPopupRequested(int calNo);
    void ConfigDialogRequested();
    void SearchRequested();
    void VersionRequested();
    // Schedules came in from a file; the alarms read their lines again and
    // the sync passes them on.
    void StoreChanged(const veltra::TChangedDays &days);
    // The program is ending: unsaved editor text is kept as a draft and the
    // editor closes without its question, the settings dialog stores what it
    // holds.
    void Ending();
    // For the settings object: a count chosen in the tray menu, the weather
    // site's page asked for, the months moved by window 1's navigation, and
    // the layout about to be stored (a first start's looks go with it).
    void CalendarCountChosen(int count);
    void WeatherSiteRequested();
    void MonthsNavigated();
    void LayoutStoring();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The months' places when last raised, whether another window lay over
    // the active one, the wheel's pace, and the menu of counts.
    std::array<QRect, 13> CalFormRect{};
    bool IsInterSectRectWindow = false;
    TWheelThrottle MouseWheelTime;
    QMenu *MenuCalendarCount = nullptr;

    void CreatePopupMenu();
    // The tray icon, made once a tray is there.
    void CreateTrayIcon();
    void TrayAreaChanged();
    // A window moved, was resized, shown or hidden, or faded: the layout is
    // stored at the first tick kLayoutStoreDelayMs after the last such change,
    // so that an end that never reaches Close (a lost X server, a kill) keeps it.
    void LayoutChanged();
    // The tray's "see-through" (`transparent`) and "opaque" items on the
    // active month: each toggles its own hold and lifts the other's.
    void SeeThroughClick(bool transparent);
    void MenuShowCalendarClick();
    void MenuTextBackColorOpaqueClick();
    // Whether another program's window lies over month n's CalFormRect.
    bool IsOverlappedNow(int n) const;
    // The popup menu's commands (app/menu_commands.cpp).
    void ApplyMenuPreparation(const TMenuPreparation &prep);
    void EnableWindowItems();
    void MenuEditScheduleClick();
    void MenuShowConfigClick();
    void MenuSearchScheduleClick();
    void MenuSameSizeClick(bool fromMenuItem);
    void MenuCalendarCountItemClick(int count);
    void MenuArrangeClick();
    void MenuShowTimeClick();
    void MenuWhatDayClick();
    void MenuShowWeatherSiteClick();
    void MenuHelpClick();
    void MenuVersionClick();
    void MenuExportSchedulesClick();
    void MenuImportSchedulesClick();
    // The import's second half, on this thread with what the worker read.
    void FinishImport(const QString &file, const std::shared_ptr<const TIcsSplit> &split, const QString &failure,
                      bool critical);
    void SettingsChanged(TSettingsParts parts);
    void MonthRollover(TDateTime today);

    bool FIsStart = true;
    bool FEditorVisible = false;
    // Reads and splits an import's file away from the interface, which
    // keeps answering whatever the file holds; one import at a time.
    std::thread FImportWorker;
    bool FImporting = false;
    QPoint FDayPopupPointer;
    const IDaySource *FDaySource = nullptr;
    struct {
        bool Doing = false;
        TDateTime Day = 0;
        bool Inverted = false;
    } FBlink;
    // "Config.ini" found read-only at the start, told once the start is over.
    std::string FReadOnlyAtStart;
    bool FClosed = false;
    TLayoutStoreDelay FLayoutStore;
    bool FReadOnlyNoted = false;
    // "Config.ini" found but not readable as one (a folder, a pipe, a
    // device), told once the start is over, and its write errors then once.
    std::string FUnusableAtStart;
    bool FUnusableNoted = false;
    // Told by the display connection when a tray appears; else asked each tick.
    bool FTrayWatched = false;
    mutable TDayMemo FSekki;
    std::unique_ptr<TCalendarWindowsHost> FCalendarsHost;
    // Held for the whole run, beside the per-session lock of main().
    TSingleInstanceLock FDataFolderLock;
};

// The tray and window icon, drawn rather than loaded so the program carries
// no image files.
QIcon VeltraIcon();

} // namespace veltra
