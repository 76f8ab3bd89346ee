#include "app/caldav_setup.h"

#include "app/main_form.h"
#include "calendar_window/calendar_windows.h"
#include "platform/message_box.h"
#include "schedules/schedule_store.h"
#include "settings/config_keys.h"
#include "settings/data_folder.h"
#include "settings/ini_file.h"

#include <cmath>
#include <ctime>

namespace veltra {

namespace {

// The clock's local time as seconds since 1970, for the uploads' DTSTAMP.
std::time_t UnixTime(TDateTime local)
{
    int y, m, d;
    DecodeDate(local, y, m, d);
    const int seconds = static_cast<int>(std::lround((local - std::floor(local)) * 86400.0));
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_sec = seconds;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

} // namespace

std::string CalDavSecretKey(const std::string &address, const std::string &user)
{
    return "CalDAV " + user + " " + address;
}

TCalDavSetup::TCalDavSetup(TVeltraMainForm &mainForm, std::unique_ptr<ISecretStore> secrets)
    : FMain(mainForm), FSecrets(std::move(secrets))
{
    TWindowHub &hub = FMain.Windows;
    hub.SyncTick = [this] { Tick(); };
    hub.SchedulesSaved = [this] { FSchedule.Request(); };
    hub.StoreCalDavPassword = [this](const std::string &address, const std::string &user, const std::string &password) {
        std::weak_ptr<bool> alive = FAlive;
        FSecrets->Write(CalDavSecretKey(address, user), password, [this, alive](const std::string &error) {
            if (alive.expired())
                return;
            if (!error.empty())
                FMain.ShowMessage(QStringLiteral("パスワードを保存できませんでした: ") + QString::fromStdString(error));
            FSchedule.Request();
        });
    };
}

TCalDavSetup::~TCalDavSetup()
{
    TWindowHub &hub = FMain.Windows;
    hub.SyncTick = nullptr;
    hub.SchedulesSaved = nullptr;
    hub.StoreCalDavPassword = nullptr;
    FSync.reset();
}

void TCalDavSetup::Tick()
{
    if (!FMain.ScheduleStore || FMain.IsStart())
        return;
    if (FSchedule.Due(FMain.Clock.TickCount(), FBusy))
        Begin();
}

void TCalDavSetup::Begin()
{
    const TIniFile ini(ConfigIniPath(FMain.DataFolda.toStdString()));
    const std::string address = Read(ini, kCalDavAddress);
    const std::string user = Read(ini, kCalDavUser);
    if (address.empty())
        return;
    FBusy = true;
    std::weak_ptr<bool> alive = FAlive;
    FSecrets->Read(CalDavSecretKey(address, user),
                   [this, alive, address, user](const std::optional<std::string> &password, const std::string &error) {
                       if (alive.expired())
                           return;
                       if (!error.empty()) {
                           TSyncReport failed;
                           failed.ErrorText = "secret store: " + error;
                           return Done(failed);
                       }
                       Run(address, user, password.value_or(std::string()));
                   });
}

void TCalDavSetup::Run(const std::string &address, const std::string &user, const std::string &password)
{
    if (!FClient)
        FClient = CreateDavClient();
    if (!FEvents) {
        FEvents = std::make_unique<TEventStore>(FMain.DataFolda.toStdString());
        FEvents->Load();
    }
    if (!FSync || FSyncAddress != address) {
        FSync = std::make_unique<TCalDavSync>(*FMain.ScheduleStore, *FEvents, *FClient,
                                              SyncStatePath(FMain.DataFolda.toStdString()), address);
        FSync->StoreChanged = [this](const TChangedDays &days) { FChanged.Add(days); };
        FSyncAddress = address;
    }
    {
        const TIniFile ini(ConfigIniPath(FMain.DataFolda.toStdString()));
        FSync->AlarmLeadMinutes = Read(ini, kScheduleAlarmTime);
    }
    FClient->SetAccount(address, user, password);
    FSync->Run(FMain.Today(), UnixTime(FMain.Clock.Now()), [this](const TSyncReport &report) { Done(report); });
}

void TCalDavSetup::Done(const TSyncReport &report)
{
    FBusy = false;
    if (!FChanged.Empty()) {
        FChanged = {};
        if (FMain.Windows.RefreshScheduleLists)
            FMain.Windows.RefreshScheduleLists();
        if (FMain.Calendars)
            FMain.Calendars->RepaintCalendars();
    }
    if (!report.Notices.empty()) {
        QString text = QStringLiteral("予定の同期:");
        for (const auto &notice : report.Notices)
            text += QLatin1Char('\n') + QString::fromStdString(notice);
        if (FMain.TrayIcon1 && FMain.TrayIcon1->isVisible())
            FMain.TrayIcon1->showMessage(QStringLiteral("Veltra"), text.toHtmlEscaped(), QSystemTrayIcon::Information);
        else
            ShowMessageBox(text, TMessageKind::Information);
    }
    if (!FSchedule.Finished(report))
        return;
    // Told once; the sync keeps trying at its times.
    const QString text = QStringLiteral("予定の同期ができませんでした。後でもう一度試します。\n") +
                         QString::fromStdString(report.ErrorText);
    if (FMain.TrayIcon1 && FMain.TrayIcon1->isVisible())
        FMain.TrayIcon1->showMessage(QStringLiteral("Veltra"), text.toHtmlEscaped(), QSystemTrayIcon::Warning);
    else
        ShowMessageBox(text, TMessageKind::Critical);
}

} // namespace veltra
