// The CalDAV sync inside the running program: the tick starts it (at start,
// after saves and every 15 minutes), the password comes from the desktop's
// secret store; what a sync changed and a failure are told through signals.
#pragma once

#include "model/changed_days.h"
#include "platform/dav_client.h"
#include "platform/secret_store.h"
#include "schedules/caldav_sync.h"
#include "schedules/event_store.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

namespace veltra {

class IClock;
class IProgramShell;
class TScheduleStore;
class TSettingsStore;

// The secret store's key of the password for an address and user.
std::string CalDavSecretKey(const std::string &address, const std::string &user);

class TCalDavSetup : public QObject {
    Q_OBJECT
public:
    // `events` is the program's one store of other programs' events, which
    // the sync fills and the editor changes.
    TCalDavSetup(TScheduleStore &store, TEventStore &events, const TSettingsStore &settings, IClock &clock,
                 IProgramShell &shell, std::unique_ptr<ISecretStore> secrets);
    ~TCalDavSetup() override;

    // The tick's step: a sync starts when one is due and none runs.
    void Tick();
    // A save, an import or a change of the account: a sync at the next tick.
    void Request() { FSchedule.Request(); }
    // The settings dialog hands over a password; a sync follows.
    void StorePassword(const std::string &address, const std::string &user, const std::string &password);

signals:
    // A sync ended that changed these days in the store.
    void StoreChanged(const veltra::TChangedDays &days);
    // A sync failed after one that did not; told once until one succeeds.
    void SyncFailed(const QString &text);

private:
    void Begin();
    void Run(const std::string &address, const std::string &user, const std::string &password);
    void Done(const TSyncReport &report);

    TScheduleStore &FStore;
    TEventStore &FEvents;
    const TSettingsStore &FSettings;
    IClock &FClock;
    IProgramShell &FShell;
    std::unique_ptr<ISecretStore> FSecrets;
    std::unique_ptr<IDavClient> FClient;
    std::unique_ptr<TCalDavSync> FSync;
    std::string FSyncAddress;
    TSyncSchedule FSchedule;
    bool FBusy = false;
    TChangedDays FChanged;
};

} // namespace veltra
