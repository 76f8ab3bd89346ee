#include "app/program_start.h"

#include "about/version_form.h"
#include "calendar_window/calendar_windows.h"
#include "platform/message_box.h"
#include "platform/start_trace.h"
#include "schedules/alarm_box.h"
#include "schedules/schedule_store.h"

namespace veltra {

TScheduleParts::TScheduleParts(IDaySource &days, IMonthGeometry &months, IMonthChoice &choice, IProgramShell &shell,
                               IClock &clock, const TSettingsStore &settings, TScheduleStore &store)
    : Windows(days, months, choice, shell, clock, settings), Watch(store), Notifications(CreateDesktopNotifications())
{
    Windows.Alarms->Notifications = Notifications.get();
}

TScheduleParts::~TScheduleParts()
{
    Windows.Alarms->Notifications = nullptr;
    Notifications.reset();
}

TProgramCore::TProgramCore(IClock &clock, IKeyState &keys, IWindowStack &stack) : Main(clock, keys, stack, Settings) {}

TProgramCore::~TProgramCore()
{
    Main.Timer1.stop();
    CalDav.reset();
    Schedules.reset();
    Days.reset();
    WeatherSpeech.reset();
    QObject::disconnect(FVersionOpener);
    Version.reset();
    Main.ConfigForm = nullptr;
    Config.reset();
}

bool TProgramCore::Start(const TProgramStartHooks &hooks)
{
    Main.FormCreate();
    StartMark("controller created");
    if (Main.DataFolderInUse || !Main.DataFolderError.isEmpty() || (hooks.EndRequested && hooks.EndRequested()))
        return false;
    Settings.SetDataFolder(Main.DataFolda.toStdString());
    Config = std::make_unique<TVeltraConfigForm>(Main.SettingsHost(), Settings);
    StartMark("settings object made");
    Main.ConfigForm = Config.get();
    if (hooks.SettingsMade)
        hooks.SettingsMade(*Config);
    Config->FormCreate();
    return true;
}

void TProgramCore::Assemble(const TProgramParts &parts)
{
    if (parts.ConfigDialog)
        QObject::connect(&Main, &TVeltraMainForm::ConfigDialogRequested, Config.get(),
                         [config = Config.get()] { config->OpenDialog(); });
    if (parts.Version) {
        Version = std::make_unique<TVersionWindow>(Main.DataFolda, VeltraIcon());
        FVersionOpener = QObject::connect(&Main, &TVeltraMainForm::VersionRequested, &Main,
                                          [version = Version.get()] { version->Open(); });
    }
    if (parts.Forecast)
        WeatherSpeech = SetUpWeatherAndSpeech(Main.Clock, Main, Main.Folda, Main.DataFolda, Settings, *Config);
    Days = std::make_unique<TDaySource>(Main.ScheduleStore.get(), Main.Clock, Settings,
                                        WeatherSpeech ? WeatherSpeech->Forecast.get() : nullptr);
    if (parts.ScheduleWindows) {
        Schedules = std::make_unique<TScheduleParts>(*Days, *Main.Calendars, Main, Main, Main.Clock, Settings,
                                                     *Main.ScheduleStore);
        ConnectSchedules();
    }
    if (parts.CalDavSecrets) {
        CalDav = std::make_unique<TCalDavSetup>(*Main.ScheduleStore, Settings, Main.Clock, Main, parts.CalDavSecrets());
        ConnectCalDav();
    }
    AddTickSteps();
    if (WeatherSpeech)
        WeatherSpeech->Forecast->StartUp();
}

void TProgramCore::ConnectSchedules()
{
    TScheduleWindows *windows = &Schedules->Windows;
    TScheduleWatch *watch = &Schedules->Watch;
    TCalendarWindows *months = Main.Calendars.get();
    QObject::connect(&Main, &TVeltraMainForm::ScheduleEditorRequested, windows, &TScheduleWindows::OpenScheduleEditor);
    QObject::connect(&Main, &TVeltraMainForm::DayPopupRequested, windows, &TScheduleWindows::ShowDayPopup);
    QObject::connect(&Main, &TVeltraMainForm::SearchRequested, windows, &TScheduleWindows::OpenSearch);
    QObject::connect(&Main, &TVeltraMainForm::BlinkStopRequested, windows, &TScheduleWindows::StopBlink);
    QObject::connect(&Main, &TVeltraMainForm::Ending, windows, &TScheduleWindows::KeepEditorDraft);
    QObject::connect(&Main, &TVeltraMainForm::StoreChanged, windows, &TScheduleWindows::RefreshDayLists);
    QObject::connect(windows, &TScheduleWindows::EditorVisibilityChanged, &Main, &TVeltraMainForm::SetEditorVisible);
    QObject::connect(windows, &TScheduleWindows::DayPopupShown, &Main, &TVeltraMainForm::SetDayPopupPointer);
    QObject::connect(windows, &TScheduleWindows::BlinkChanged, &Main, &TVeltraMainForm::SetBlink);
    // The editor's save over a file another program changed reads it first.
    QObject::connect(windows, &TScheduleWindows::OutsideChangeFound, watch, [watch] { watch->CatchUp(); });
    QObject::connect(watch, &TScheduleWatch::StoreChanged, months, &TCalendarWindows::RepaintDays);
    QObject::connect(watch, &TScheduleWatch::StoreChanged, windows, &TScheduleWindows::RefreshDayLists);
    if (WeatherSpeech) {
        TSpeech *speech = WeatherSpeech->Speech.get();
        QObject::connect(windows, &TScheduleWindows::EditorOpened, speech,
                         [this, speech](TDateTime date, bool yearly, const QString &editorText) {
                             if (Settings.Current().SpeakPlan)
                                 speech->Speak(SpeechDayOf(*Days, date, yearly, editorText));
                         });
    }
}

void TProgramCore::ConnectCalDav()
{
    TCalDavSetup *sync = CalDav.get();
    const auto request = [sync] { sync->Request(); };
    QObject::connect(&Main, &TVeltraMainForm::CalDavPasswordGiven, sync, &TCalDavSetup::StorePassword);
    QObject::connect(&Main, &TVeltraMainForm::SyncWanted, sync, request);
    QObject::connect(&Main, &TVeltraMainForm::StoreChanged, sync, request);
    if (Schedules) {
        // What another program wrote goes on to the server too.
        QObject::connect(&Schedules->Windows, &TScheduleWindows::SchedulesSaved, sync, request);
        QObject::connect(&Schedules->Watch, &TScheduleWatch::StoreChanged, sync, request);
        QObject::connect(sync, &TCalDavSetup::StoreChanged, &Schedules->Windows, &TScheduleWindows::RefreshDayLists);
    }
    QObject::connect(sync, &TCalDavSetup::StoreChanged, Main.Calendars.get(), &TCalendarWindows::RepaintDays);
    QObject::connect(sync, &TCalDavSetup::SyncFailed, &Main, &TVeltraMainForm::ShowSyncFailure);
}

void TProgramCore::AddTickSteps()
{
    TTick &tick = Main.Tick;
    TVeltraMainForm *main = &Main;
    if (Schedules) {
        TScheduleWindows *windows = &Schedules->Windows;
        tick.Add("day popup", windows, [windows] { windows->DayPopupTick(); });
    }
    if (WeatherSpeech) {
        TWeatherForecast *forecast = WeatherSpeech->Forecast.get();
        tick.Add("forecast", forecast, [forecast] { forecast->Tick(); });
    }
    tick.Add("day change", main, [main] { main->DayChangeStep(); });
    if (Schedules) {
        TScheduleWindows *windows = &Schedules->Windows;
        tick.Add("blink and alarms", windows, [windows] { windows->AlarmTick(); });
    }
    if (CalDav) {
        TCalDavSetup *sync = CalDav.get();
        tick.Add("sync", sync, [sync] { sync->Tick(); });
    }
    tick.Add("month, clock and stacking", main, [main] { main->MonthClockAndStackStep(); });
}

} // namespace veltra
