/*
 * Builds the program's objects, joins them by signals and takes them down again. Start readies the
 * controller and the settings object and must have returned true before Assemble, which makes the
 * optional parts in order of need: the day source after the events it reads, the sync after the
 * schedule windows it is connected to. News of changed days travels by signals from imports, the
 * file watch and the sync to the months, the day lists and the events. Plain pointers join many of
 * the parts, so the destructor's order matters as much as the order of making.
 */
#include "app/program_start.h"

#include "about/version_form.h"
#include "calendar_window/calendar_windows.h"
#include "platform/message_box.h"
#include "platform/start_trace.h"
#include "schedules/alarm_box.h"
#include "schedules/schedule_store.h"

#include <algorithm>
#include <cmath>

namespace veltra {

TScheduleParts::TScheduleParts(IDaySource &days, IMonthGeometry &months, IMonthChoice &choice, IProgramShell &shell,
                               IClock &clock, const TSettingsStore &settings, TScheduleStore &store)
    : Windows(days, months, choice, shell, clock, settings), Watch(store), Notifications(CreateDesktopNotifications())
{
    Windows.Alarms->Notifications = Notifications.get();
}

TScheduleParts::~TScheduleParts()
{
    // The alarms are destroyed with Windows only after this body, so the pointer they borrowed is
    // cleared before its owner lets the object go.
    Windows.Alarms->Notifications = nullptr;
    Notifications.reset();
}

// Main keeps a reference to Settings, so Settings has to outlive it.
TProgramCore::TProgramCore(IClock &clock, IKeyState &keys, IWindowStack &stack) : Main(clock, keys, stack, Settings) {}

TProgramCore::~TProgramCore()
{
    // No tick may run once parts start to go: the steps hold plain pointers to them.
    Main.Timer1.stop();
    CalDav.reset();
    Schedules.reset();
    // The cells ask through this pointer, so it is cleared while Days still stands. Days in turn
    // goes before Events and WeatherSpeech, whose objects it was given.
    Main.SetDaySource(nullptr);
    Days.reset();
    Events.reset();
    WeatherSpeech.reset();
    // The opener's context is Main, which outlives the version window, so Qt would keep the
    // connection and the plain pointer in it. Without a version window the connection is empty and
    // this does nothing.
    QObject::disconnect(FVersionOpener);
    Version.reset();
    Config.reset();
}

bool TProgramCore::Start(const TProgramStartHooks &hooks)
{
    Main.FormCreate();
    StartMark("controller created");
    // FormCreate may have spent many seconds retrying the data folder, so a request to end is
    // looked at after it. On false Config is still null, and Assemble must not be called.
    if (Main.DataFolderInUse || !Main.DataFolderError.isEmpty() || (hooks.EndRequested && hooks.EndRequested()))
        return false;
    Settings.SetDataFolder(Main.DataFolda.toStdString());
    Config = std::make_unique<TVeltraConfigForm>(Settings, *Main.Calendars, Main, Main.Clock);
    TVeltraConfigForm *config = Config.get();
    TVeltraMainForm *main = &Main;
    // Connected before Config->FormCreate, so that a signal sent from within it is not missed.
    // Until it comes, the start flag makes several menu commands return without acting; the timer
    // is started only once that flag is cleared.
    QObject::connect(config, &TVeltraConfigForm::StartFinished, main, [main] {
        main->SetIsStart(false);
        main->Timer1.start();
    });
    QObject::connect(config, &TVeltraConfigForm::ShownMonthsChanged, main,
                     [main] { main->TodayCalendarNo = main->Calendars->TodayCalendarNo(main->Today()); });
    QObject::connect(Main.Calendars.get(), &TCalendarWindows::FirstMonthChanged, config, &TVeltraConfigForm::InitDate);
    QObject::connect(main, &TVeltraMainForm::CalendarCountChosen, config, &TVeltraConfigForm::ApplyCalendarCount);
    QObject::connect(main, &TVeltraMainForm::WeatherSiteRequested, config, &TVeltraConfigForm::LblWeatherURLClick);
    QObject::connect(main, &TVeltraMainForm::MonthsNavigated, config, &TVeltraConfigForm::ShownMonthsMoved);
    QObject::connect(main, &TVeltraMainForm::LayoutStoring, config, &TVeltraConfigForm::WriteFirstStartLooks);
    StartMark("settings object made");
    // The hook comes after the connections and before FormCreate, so what the caller sets or
    // connects is there for the whole of it.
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
        WeatherSpeech = SetUpWeatherAndSpeech(Main.Clock, Main, Main.Folda, Main.DataFolda, Settings);
    if (WeatherSpeech) {
        TWeatherForecast *forecast = WeatherSpeech->Forecast.get();
        TVeltraConfigForm *config = Config.get();
        // The areas arrive through a callback that holds config as a plain pointer; the destructor
        // frees the forecast before Config, so the settings object is still there while the
        // forecast lives.
        config->LookUpJmaAreas = [forecast, config](const QString &office) {
            forecast->LookUpAreas(office, [config](const QString &o, const std::vector<TJmaArea> &areas) {
                config->ShowJmaAreas(o, areas);
            });
        };
        // A changed address is fetched when the settings dialog closes.
        config->GetWeather = [forecast] { forecast->AddressChanged(); };
        // The settings dialog names the forecast's place under its address field.
        QObject::connect(forecast, &TWeatherForecast::PlaceCaptionChanged, config,
                         &TVeltraConfigForm::ShowWeatherCaption);
    }
    Events = std::make_unique<TDayEvents>(Main.DataFolda.toStdString());
    Days = std::make_unique<TDaySource>(Main.ScheduleStore.get(), Main.Clock, Settings,
                                        WeatherSpeech ? WeatherSpeech->Forecast.get() : nullptr, Events.get());
    Main.SetDaySource(Days.get());
    // The schedule windows and the sync both dereference Main.ScheduleStore, so it must exist when
    // either part is asked for.
    if (parts.ScheduleWindows) {
        Schedules = std::make_unique<TScheduleParts>(*Days, *Main.Calendars, Main, Main, Main.Clock, Settings,
                                                     *Main.ScheduleStore);
        ConnectSchedules();
    }
    if (parts.CalDavSecrets) {
        CalDav = std::make_unique<TCalDavSetup>(*Main.ScheduleStore, Events->Store(), Settings, Main.Clock, Main,
                                                parts.CalDavSecrets());
        ConnectCalDav();
    }
    ConnectEvents();
    // At the end the editor keeps its draft first, then the dialog closes.
    QObject::connect(&Main, &TVeltraMainForm::Ending, Config.get(), &TVeltraConfigForm::CloseForProgramEnd);
    AddTickSteps();
    // Started last, when the forecast's listeners and its tick step are in place.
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
    // The blinking follows its options: turned off, or given another lead
    // time, a running blink ends and the next starts from the new one.
    QObject::connect(&Settings, &TSettingsStore::Changed, windows,
                     [windows, was = Settings.Current().Alarms, this](TSettingsParts parts) mutable {
                         if (!parts.Has(kAlarmsPart))
                             return;
                         const TAlarmSettings &now = Settings.Current().Alarms;
                         // With Blink on and the lead moved from 5 to 10 the second test holds and
                         // the blink stops. Switched on with the same lead, neither holds, as
                         // there was no blink to end.
                         if ((was.Blink && !now.Blink) || (now.Blink && now.BlinkLead != was.BlinkLead))
                             windows->StopBlink();
                         // Kept in the lambda's own copy, so the next change is compared with this
                         // one and not with the values at the start.
                         was = now;
                     });
    // Qt calls slots in the order they were connected. This connection is made before Assemble
    // adds the dialog's own to Ending, so the draft is kept first.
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
    // Takes no arguments, so it can follow signals that carry different ones. The sync's own
    // StoreChanged is not tied to it, as a sync that changed something would then ask for another.
    const auto request = [sync] { sync->Request(); };
    QObject::connect(Config.get(), &TVeltraConfigForm::CalDavPasswordGiven, sync, &TCalDavSetup::StorePassword);
    // A changed account syncs at once.
    QObject::connect(&Settings, &TSettingsStore::Changed, sync, [sync](TSettingsParts parts) {
        if (parts.Has(kCalDavPart))
            sync->Request();
    });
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

void TProgramCore::ConnectEvents()
{
    TDayEvents *events = Events.get();
    TCalendarWindows *months = Main.Calendars.get();
    // Today and tomorrow too, for the alarms, whichever months are shown.
    IClock *clock = &Main.Clock;
    // Times count days with a fraction, so floor gives the start of today. With days 100 to 130
    // shown and 150.4 as now, today is 150 and the range becomes 100 to 151.
    const auto show = [events, clock](TDateTime first, TDateTime last) {
        const TDateTime today = std::floor(clock->Now());
        events->ShowDays(std::min(first, today), std::max(last, today + 1));
    };
    QObject::connect(months, &TCalendarWindows::ShownDaysChanged, events, show);
    QObject::connect(events, &TDayEvents::DaysChanged, months, &TCalendarWindows::RepaintDays);
    // An import wrote the folder through a store of its own.
    QObject::connect(&Main, &TVeltraMainForm::StoreChanged, events, [events] { events->Reload(); });
    QObject::connect(events, &TDayEvents::Skipped, events,
                     [](const QString &text) { qWarning("Veltra: events left out: %s", qUtf8Printable(text)); });
    if (Schedules) {
        Schedules->Windows.SetEvents(events);
        QObject::connect(events, &TDayEvents::DaysChanged, &Schedules->Windows, &TScheduleWindows::RefreshDayLists);
        QObject::connect(&Schedules->Watch, &TScheduleWatch::EventsChanged, events, [events] { events->Reload(); });
    }
    // The sync was given this object's own store, so its news needs no rereading, unlike the
    // import and the file watch, which lead to Reload.
    if (CalDav)
        QObject::connect(CalDav.get(), &TCalDavSetup::StoreChanged, events, [events] { events->Changed(); });
    // The months were set up in Start, before ShownDaysChanged was connected, so the range they
    // show now is asked for once by hand.
    TDateTime first = 0, last = 0;
    if (months->ShownDays(first, last))
        show(first, last);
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
    // The new day is taken up before the alarms are checked, which is why the schedule windows
    // have two separate steps around this one.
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
