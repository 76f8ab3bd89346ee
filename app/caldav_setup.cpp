/*
 * Runs at most one calendar sync at a time, started from the program's tick. Tick asks the
 * schedule whether one is due, Begin reads the password, Run gives the account to the client and
 * starts the sync, and Done closes it. The password and the report come back through callbacks, so
 * FBusy stays set from Begin to Done. The days a sync changes gather in FChanged and go out as one
 * signal at its end. The client and the sync object are made on first use and kept for later runs.
 */
#include "app/caldav_setup.h"

#include "model/program_shell.h"
#include "platform/clock.h"
#include "schedules/schedule_store.h"
#include "settings/data_folder.h"
#include "settings/settings_store.h"

#include <QPointer>

#include <cmath>
#include <ctime>
#include <utility>

namespace veltra {

namespace {

// The clock's local time as seconds since 1970, for the uploads' DTSTAMP.
std::time_t UnixTime(TDateTime local)
{
    int y, m, d;
    DecodeDate(local, y, m, d);
    // The time of day as whole seconds: a fraction of 0.75 gives 64800. All of it goes into
    // tm_sec, and mktime carries it over into hours and minutes, here 18:00.
    const int seconds = static_cast<int>(std::lround((local - std::floor(local)) * 86400.0));
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_sec = seconds;
    // A negative value lets mktime find out itself whether daylight saving time applies on that
    // date.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

} // namespace

std::string CalDavSecretKey(const std::string &address, const std::string &user)
{
    // Writing and reading both take the key from here; with another form, passwords already stored
    // would no longer be found.
    return "CalDAV " + user + " " + address;
}

TCalDavSetup::TCalDavSetup(TScheduleStore &store, TEventStore &events, const TSettingsStore &settings, IClock &clock,
                           IProgramShell &shell, std::unique_ptr<ISecretStore> secrets)
    : FStore(store), FEvents(events), FSettings(settings), FClock(clock), FShell(shell), FSecrets(std::move(secrets))
{
}

TCalDavSetup::~TCalDavSetup()
{
    // The sync goes before the client its requests run on.
    FSync.reset();
}

void TCalDavSetup::StorePassword(const std::string &address, const std::string &user, const std::string &password)
{
    // The secret store may answer after this object is gone.
    FSecrets->Write(CalDavSecretKey(address, user), password, [self = QPointer(this)](const std::string &error) {
        if (!self)
            return;
        if (!error.empty())
            self->FShell.ShowMessage(QStringLiteral("パスワードを保存できませんでした: ") +
                                     QString::fromStdString(error));
        // Asked for only once the store has answered, so that the next sync does not read before
        // the write has ended; a failed write asks for it too.
        self->FSchedule.Request();
    });
}

void TCalDavSetup::Tick()
{
    if (FShell.IsStart())
        return;
    if (FSchedule.Due(FClock.TickCount(), FBusy))
        Begin();
}

void TCalDavSetup::Begin()
{
    const std::string address = FSettings.Current().CalDav.Address;
    const std::string user = FSettings.Current().CalDav.User;
    // Leaves before FBusy is set, since only Done clears it and no sync would follow.
    if (address.empty())
        return;
    FBusy = true;
    FSecrets->Read(
        CalDavSecretKey(address, user),
        [self = QPointer(this), address, user](const std::optional<std::string> &password, const std::string &error) {
            if (!self)
                return;
            if (!error.empty()) {
                TSyncReport failed;
                failed.ErrorText = "secret store: " + error;
                return self->Done(failed);
            }
            // No stored password is not an error: the sync runs with an empty one.
            self->Run(address, user, password.value_or(std::string()));
        });
}

void TCalDavSetup::Run(const std::string &address, const std::string &user, const std::string &password)
{
    if (!FClient)
        FClient = CreateDavClient();
    // The sync object is tied to its address, so a new address needs a new one; a changed user or
    // password only goes through SetAccount below.
    if (!FSync || FSyncAddress != address) {
        FSync = std::make_unique<TCalDavSync>(FStore, FEvents, *FClient, SyncStatePath(FStore.DataFolda()), address);
        FSync->StoreChanged = [this](const TChangedDays &days) { FChanged.Add(days); };
        FSyncAddress = address;
    }
    FSync->AlarmLeadMinutes = FSettings.Current().Alarms.AlarmLead;
    FClient->SetAccount(address, user, password);
    const TDateTime now = FClock.Now();
    FSync->Run(std::floor(now), UnixTime(now), [this](const TSyncReport &report) { Done(report); });
}

void TCalDavSetup::Done(const TSyncReport &report)
{
    FBusy = false;
    // The set is emptied before the signal goes out, so days noted from then on count for the next
    // one. A failed sync also reports what it had changed.
    if (!FChanged.Empty())
        emit StoreChanged(std::exchange(FChanged, TChangedDays{}));
    if (!report.Notices.empty()) {
        QString text = QStringLiteral("予定の同期:");
        for (const auto &notice : report.Notices)
            text += QLatin1Char('\n') + QString::fromStdString(notice);
        FShell.ShowMessage(text);
    }
    if (!FSchedule.Finished(report))
        return;
    // Told once; the sync keeps trying at its times.
    emit SyncFailed(QStringLiteral("予定の同期ができませんでした。後でもう一度試します。\n") +
                    QString::fromStdString(report.ErrorText));
}

} // namespace veltra
