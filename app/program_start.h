// The program put together, in the one order the rest of it relies on: the
// controller finds the data folder and builds the month windows, the
// settings object reads "Config.ini" into them; then the other parts are
// made, connected once to what they tell and ask, and given their steps of
// the one-second tick. The program and the widget tests start the same way.
#pragma once

#include "app/caldav_setup.h"
#include "app/day_source.h"
#include "app/main_form.h"
#include "app/schedule_watch.h"
#include "app/weather_speech_setup.h"
#include "platform/desktop_notifications.h"
#include "platform/secret_store.h"
#include "schedules/day_events.h"
#include "schedules/schedule_windows.h"
#include "settings_dialog/config_form.h"

#include <functional>
#include <memory>

namespace veltra {

class IClock;
class IKeyState;
class IWindowStack;
class TVersionWindow;

struct TProgramStartHooks {
    // Asked once the controller has started: an end requested while it
    // waited for the data folder leaves nothing to store, so the settings
    // object is not made.
    std::function<bool()> EndRequested;
    // The settings object is made and linked but has read nothing yet.
    std::function<void(TVeltraConfigForm &)> SettingsMade;
};

// Which parts besides the controller and the settings object the program
// has; the program has all, a widget test what it looks at.
struct TProgramParts {
    bool ConfigDialog = false; // the menu opens the settings dialog
    bool Version = false;      // and the version window
    bool Forecast = false;     // the forecast and the speech
    bool ScheduleWindows = false;
    // The CalDAV sync, with its passwords in the store this makes.
    std::function<std::unique_ptr<ISecretStore>()> CalDavSecrets;
};

// The schedule windows with the watch of the schedule files.
struct TScheduleParts {
    TScheduleParts(IDaySource &days, IMonthGeometry &months, IMonthChoice &choice, IProgramShell &shell, IClock &clock,
                   const TSettingsStore &settings, TScheduleStore &store);
    ~TScheduleParts();

    TScheduleWindows Windows;
    TScheduleWatch Watch;
    // Goes first at the end, and with it what its notifications would call.
    std::unique_ptr<IDesktopNotifications> Notifications;
};

class TProgramCore {
public:
    TProgramCore(IClock &clock, IKeyState &keys, IWindowStack &stack);
    // The parts go in the reverse order of their making, while the
    // controller is whole.
    ~TProgramCore();
    TProgramCore(const TProgramCore &) = delete;
    TProgramCore &operator=(const TProgramCore &) = delete;

    // False when an end was requested before the settings object was made,
    // another program runs on the data folder (Main.DataFolderInUse) or the
    // data folder could not be made (Main.DataFolderError).
    bool Start(const TProgramStartHooks &hooks = {});
    // After Start: the other parts, their connections, the tick's steps, and
    // the first forecast when an address is set.
    void Assemble(const TProgramParts &parts);

    // Before the controller and the settings object, which both follow it.
    TSettingsStore Settings;
    TVeltraMainForm Main;
    std::unique_ptr<TVeltraConfigForm> Config;
    std::unique_ptr<TVersionWindow> Version;
    std::unique_ptr<TWeatherSpeech> WeatherSpeech;
    // Other programs' events, before the parts that show or sync them.
    std::unique_ptr<TDayEvents> Events;
    std::unique_ptr<TDaySource> Days;
    std::unique_ptr<TScheduleParts> Schedules;
    std::unique_ptr<TCalDavSetup> CalDav;

private:
    void ConnectSchedules();
    void ConnectCalDav();
    void ConnectEvents();
    void AddTickSteps();

    // The version window is no QObject to end the connection with it.
    QMetaObject::Connection FVersionOpener;
};

} // namespace veltra
