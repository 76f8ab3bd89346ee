// Veltra: the desktop calendar. One instance per user; a controller that is
// never shown, the settings object that owns the month windows, and the
// event loop until the end command, a signal or the session's end.
#include "app/app_log.h"
#include "app/main_form.h"
#include "app/program_start.h"
#include "app/signal_watcher.h"
#include "app/theme.h"
#include "platform/clock.h"
#include "platform/font_config_warm_up.h"
#include "platform/japanese_face.h"
#include "platform/message_box.h"
#include "platform/single_instance.h"
#include "platform/start_trace.h"
#include "platform/free_memory.h"
#include "platform/x11_desktop.h"
#include "platform/secret_store.h"

#include <QApplication>
#include <QTimer>
#include <QSessionManager>

#include <cstdlib>
#include <unistd.h>

namespace {

// The month windows live in the X11 stacking order; on a Wayland session
// the program runs on XWayland when the session offers it.
void PreferX11()
{
    const char *session = std::getenv("XDG_SESSION_TYPE");
    const bool wayland = (session && std::string(session) == "wayland") || std::getenv("WAYLAND_DISPLAY");
    if (wayland && std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 0);
}

// With no session bus at all (a bare X session, a virtual screen), the
// toolkit's first look for one (tray, accessibility) makes libdbus launch a
// bus daemon of its own: a quarter of a second at every start, and a daemon
// left running after the program ends. Pointing the look at the place where
// the user's bus would be makes it fail at once instead.
void AvoidBusAutolaunch()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return;
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = "/run/user/" + QByteArray::number(::getuid());
    const QByteArray userBus = runtime + "/bus";
    if (::access(userBus.constData(), F_OK) == 0)
        return; // libdbus finds it by itself
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + userBus);
}

} // namespace

int main(int argc, char *argv[])
{
    veltra::KeepLargeBlocksOutOfTheHeap();
    PreferX11();
    AvoidBusAutolaunch();
    // Shared-memory images make the toolkit wait for the X server after each
    // paint, a round trip every second for the clock; the few pixels of a
    // calendar go through the socket as cheaply.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    veltra::TSingleInstanceLock lock;
    const auto locked = lock.AcquireFirstUsable(
        veltra::SingleInstanceLockPlaces(std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"),
                                         std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"), ::getuid()));

    veltra::StartMark("lock");
    veltra::TFontConfigWarmUp fontConfig;
    QApplication app(argc, argv);
    fontConfig.Wait();
    veltra::StartMark("application");
    QApplication::setApplicationName(QStringLiteral("Veltra"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Before the first box: the "already running" message looks like the rest.
    veltra::ApplyRubyGraphiteTheme(app);
    if (!veltra::InstallJapaneseQtTexts(app))
        qCWarning(veltra::AppLog, "Qt's Japanese translation (qtbase_ja.qm) was not found");

    const auto alreadyRunning = [] {
        veltra::ShowMessageBox(
            QStringLiteral("「ヴェルトラ」は既に起動しています。\nタスクトレイを確認してください。"));
        return 0;
    };
    if (locked == veltra::TSingleInstanceLock::TResult::HeldByOther)
        return alreadyRunning();
    // Two instances would both rewrite the settings at their end, the last
    // one undoing the other; not starting is the lesser harm.
    if (locked == veltra::TSingleInstanceLock::TResult::Failed) {
        qCWarning(veltra::AppLog, "no place for the single-instance lock could be used "
                                  "($XDG_RUNTIME_DIR, a private folder in the temporary folder or in ~/.cache)");
        veltra::ShowMessageBox(
            QStringLiteral("二重起動を防ぐためのロックファイルを作れないため、「ヴェルトラ」を起動できません。\n"
                           "一時フォルダとホームフォルダの ~/.cache に書き込めるか確認してください。"));
        return 1;
    }

    veltra::StartMark("theme and translations");
    veltra::InstallJapaneseFaces();
    QApplication::setWindowIcon(veltra::VeltraIcon());
    veltra::StartMark("icon");

    veltra::TSignalWatcher signalWatcher;
    veltra::TX11KeyState keys;
    veltra::TX11WindowStack stack;
    veltra::TX11TopLevelWindows topLevels;
    veltra::TProgramCore program(veltra::SystemClock(), keys, stack);
    veltra::TVeltraMainForm &mainForm = program.Main;
    mainForm.TopLevels = &topLevels;
    QObject::connect(&signalWatcher, &veltra::TSignalWatcher::TerminationRequested, &mainForm,
                     &veltra::TVeltraMainForm::Close);
    // The session manager's end goes through the same close as the menu.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainForm,
                     [&mainForm](QSessionManager &) { mainForm.SessionEnding(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &mainForm, &veltra::TVeltraMainForm::Close);

    // Ended while still waiting for the data folder: nothing to store yet.
    veltra::TProgramStartHooks start;
    start.EndRequested = &veltra::TSignalWatcher::Requested;
    if (!program.Start(start)) {
        if (mainForm.DataFolderInUse)
            return alreadyRunning();
        if (mainForm.DataFolderError.isEmpty())
            return 0;
        veltra::ShowMessageBox(QStringLiteral("データフォルダ %1 を作れないため、「ヴェルトラ」を起動できません。\n%2")
                                   .arg(mainForm.DataFolda, mainForm.DataFolderError),
                               veltra::TMessageKind::Critical);
        return 1;
    }
    veltra::StartMark("program started");
    // The version window, the forecast and the speech (its first forecast is
    // asked for here, at the end of the start-up), the schedule windows and
    // the sync, which syncs from the next tick on when an address is set.
    veltra::TProgramParts parts;
    parts.ConfigDialog = parts.Version = parts.Forecast = parts.ScheduleWindows = true;
    parts.CalDavSecrets = [] { return veltra::CreateDesktopSecretStore(); };
    program.Assemble(parts);
    if (veltra::TSignalWatcher::Requested())
        mainForm.Close();
    veltra::StartMark("wired, entering the event loop");
    QTimer::singleShot(0, [] { veltra::StartMark("event loop running"); });

    return app.exec();
}
