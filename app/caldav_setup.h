// Wires the CalDAV sync into the running program: the tick starts it (at
// start, after saves and every 15 minutes), the password comes from the
// desktop's secret store, and a failure is told once until a sync succeeds.
#pragma once

#include "platform/dav_client.h"
#include "platform/secret_store.h"
#include "schedules/caldav_sync.h"
#include "schedules/event_store.h"

#include <memory>
#include <string>

namespace veltra {

class TVeltraMainForm;

// The secret store's key of the password for an address and user.
std::string CalDavSecretKey(const std::string &address, const std::string &user);

class TCalDavSetup {
public:
    // Assigns Windows.SyncTick, SchedulesSaved and StoreCalDavPassword for
    // as long as it lives.
    TCalDavSetup(TVeltraMainForm &mainForm, std::unique_ptr<ISecretStore> secrets);
    ~TCalDavSetup();
    TCalDavSetup(const TCalDavSetup &) = delete;
    TCalDavSetup &operator=(const TCalDavSetup &) = delete;

private:
    void Tick();
    void Begin();
    void Run(const std::string &address, const std::string &user, const std::string &password);
    void Done(const TSyncReport &report);

    TVeltraMainForm &FMain;
    std::unique_ptr<ISecretStore> FSecrets;
    std::unique_ptr<IDavClient> FClient;
    // Other programs' events of the collection.
    std::unique_ptr<TEventStore> FEvents;
    std::unique_ptr<TCalDavSync> FSync;
    std::string FSyncAddress;
    TSyncSchedule FSchedule;
    bool FBusy = false;
    TChangedDays FChanged;
    // Answers of the secret store that arrive after this object is gone.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace veltra
