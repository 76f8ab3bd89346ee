// One running program for widget tests: the controller and the settings
// object started as app/main.cpp starts them, on a fake clock, fake keys and
// no window stack, in a home folder of the test's own.
#pragma once

#include "app/main_form.h"
#include "app/program_start.h"
#include "calendar_window/calendar_windows.h"
#include "calendar_window/month_window.h"
#include "schedules/schedule_form.h"
#include "settings/ini_file.h"
#include "settings_dialog/config_form.h"
#include "tests/support/fake_machine.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace veltra::test {

// HOME and XDG_CONFIG_HOME point into a fresh folder, removed at the end.
// They are not set back: nothing after a test may find the real home.
class TTemporaryHome {
public:
    TTemporaryHome()
    {
        if (FDir.isValid()) {
            qputenv("HOME", FDir.path().toUtf8());
            qputenv("XDG_CONFIG_HOME", (FDir.path() + "/config").toUtf8());
        }
    }
    bool IsValid() const { return FDir.isValid(); }
    QString Path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
};

struct TProgramOptions {
    TDateTime Now = EncodeDate(2026, 12, 16) + 0.5;
    // Addresses and files the program opens go to Opened, not to the desktop.
    bool CaptureOpened = false;
    // The settings object's messages go to Messages, not to a box or stderr.
    bool CaptureMessages = false;
    // The schedule windows wired in as at start-up; the tick is stopped, the
    // test ticks by hand, and the editor closes without asking.
    bool ScheduleWindows = false;
    // The forecast and the speech, as at start-up.
    bool Forecast = false;
    // The CalDAV sync, its passwords in memory unless a test gives its own.
    bool CalDav = false;
    std::function<std::unique_ptr<ISecretStore>()> CalDavSecrets;
};

struct TProgram {
    TFakeClock Clock;
    TFakeKeys Keys;
    TNoStack Stack;
    // Before the program, which keeps writing into them until its end.
    QStringList Opened;
    bool OpenSucceeds = true;
    QStringList Messages;
    TProgramCore Core{Clock, Keys, Stack};
    TVeltraMainForm &Main = Core.Main;
    TVeltraConfigForm *Config = nullptr;
    // The schedule windows and the watch of the files, when asked for.
    TScheduleParts *Windows = nullptr;

    explicit TProgram(const TProgramOptions &options = {}) : Clock(options.Now)
    {
        if (options.CaptureOpened) {
            Main.OpenAddress = [this](const QString &a) {
                Opened << a;
                return OpenSucceeds;
            };
            Main.OpenFile = [this](const QString &f) {
                Opened << f;
                return OpenSucceeds;
            };
        }
        TProgramStartHooks hooks;
        if (options.CaptureMessages)
            hooks.SettingsMade = [this](TVeltraConfigForm &config) {
                config.Message = [this](const QString &text) { Messages << text; };
            };
        Core.Start(hooks);
        Config = Core.Config.get();
        TProgramParts parts;
        parts.ScheduleWindows = options.ScheduleWindows;
        parts.Forecast = options.Forecast;
        if (options.CalDav)
            parts.CalDavSecrets =
                options.CalDavSecrets ? options.CalDavSecrets : [] { return CreateMemorySecretStore(); };
        if (Config)
            Core.Assemble(parts);
        Windows = Core.Schedules.get();
        if (Windows) {
            Main.Timer1.stop();
            Windows->Windows.ScheduleForm().AskSaveOnClose = [] { return false; };
            Windows->Windows.ScheduleForm().AskRestoreDraft = [] { return false; };
        }
    }
    TProgram(const TProgram &) = delete;
    TProgram &operator=(const TProgram &) = delete;

    TplCalendarForm *Form(int n) const { return Main.Calendars->CalForm[n]; }
    // Changes the settings as the dialog would, `parts` at once.
    template <class F> void EditSettings(TSettingsParts parts, F &&edit)
    {
        TVeltraSettings s = Core.Settings.Current();
        edit(s);
        Core.Settings.Apply(s, parts);
    }
    TIniFile Ini() const { return TIniFile(Config->ConfigIniFile().toStdString()); }
    // The centre of a grid cell of window n, on the screen.
    QPoint GridPoint(int n, int column, int row) const
    {
        auto *g = Form(n)->Calendar;
        return g->mapToGlobal(
            QPoint(column * g->ColWidth() + g->ColWidth() / 2, row * g->RowHeight() + g->RowHeight() / 2));
    }
};

} // namespace veltra::test
