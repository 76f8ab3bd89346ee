// Two-way sync of the schedule store with one CalDAV calendar collection.
//
// The store's text files stay the truth on this machine; the server holds a
// copy of every entry as a resource of its own ("day-20240305.ics",
// "yearly-0305.ics", written by EntryIcs). A state file in the data folder
// remembers, per entry, the server's ETag and the entry as it was when both
// sides last agreed, so that a sync can tell which side changed:
//   - only this side: upload (If-Match the known ETag, or If-None-Match: *
//     for a new resource), or delete on the server (If-Match);
//   - only the server: take its entry, or remove ours when it was deleted;
//   - both, differently: a conflict. The day keeps our lines and gains the
//     server's lines it lacks, each starting with kConflictMark, and that
//     merged text goes to both sides, so nothing either side wrote is lost
//     and the person sees where to look.
// A deletion on one side and an edit on the other keep the edit. Resources
// other programs put in the collection are merged into the days like an
// iCalendar import whenever their ETag changes, and never written or deleted.
// A server that answers a conditional request with 412 changed in between:
// that entry is left alone until the next sync.
#pragma once

#include "model/changed_days.h"
#include "platform/dav_client.h"
#include "platform/date_time.h"
#include "schedules/schedule_text.h"

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltra {

class TScheduleStore;

// Starts each line of the other side's text that a conflict adds to a day.
inline constexpr std::string_view kConflictMark = "【競合】";

// What one entry holds, as the sync compares it.
struct TSyncEntry {
    TLineList Lines;
    std::int32_t Mark = 0;
    std::int32_t Colour = -1;
    bool Empty() const { return Lines.empty() && Mark == 0 && Colour == -1; }
    bool operator==(const TSyncEntry &) const = default;
};

// Our lines, then each of theirs we do not have (counted, like an import),
// marked; our mark and colour unless we have none.
TSyncEntry MergeConflict(const TSyncEntry &ours, const TSyncEntry &theirs);

// An entry's key: "day-YYYYMMDD" or "yearly-MMDD"; its resource is key + ".ics".
struct TSyncKey {
    bool Yearly = false;
    TDateTime Day = 0; // for a yearly entry, the day in the year 2000
};
std::string SyncKeyName(const TSyncKey &key);
std::optional<TSyncKey> ParseSyncKey(std::string_view name);

// The entries the calendar shows (the first of several for one day), by key;
// entries without lines, mark and colour are left out.
std::map<std::string, TSyncEntry> LocalSyncEntries(const TScheduleStore &store);

// What both sides agreed on at the last sync.
struct TSyncState {
    std::string Collection; // the address it belongs to
    struct TRecord {
        std::string ETag;
        TSyncEntry Synced;
    };
    std::map<std::string, TRecord> Entries;     // by key
    std::map<std::string, std::string> Foreign; // other programs' resources: href -> ETag
};

// "CalDavSync.txt" in the data folder.
std::string SyncStatePath(const std::string &dataFolda);
// A missing or unreadable file is an empty state: the next sync then compares
// contents and takes what both sides agree on without asking anybody.
TSyncState LoadSyncState(const std::string &path);
// Throws TFileError.
void SaveSyncState(const std::string &path, const TSyncState &state);

// One resource of a PROPFIND answer.
struct TDavEntry {
    std::string Href; // as the server wrote it, percent-encoded
    std::string ETag;
    bool Collection = false;
};
// nullopt when `xml` is no multistatus answer.
std::optional<std::vector<TDavEntry>> ParseMultistatus(std::string_view xml);

struct TSyncReport {
    bool Ok = false;
    std::string ErrorText; // when !Ok; never holds the password
    int Uploaded = 0;
    int Downloaded = 0; // entries changed or removed here, foreign merges included
    int DeletedOnServer = 0;
    int Conflicts = 0;
    int Deferred = 0; // answered 412: left for the next sync
};

class TCalDavSync {
public:
    using TDone = std::function<void(const TSyncReport &)>;
    // The client must already point at the collection (IDavClient::SetAccount).
    TCalDavSync(TScheduleStore &store, IDavClient &client, std::string statePath, std::string collection);
    ~TCalDavSync();
    TCalDavSync(const TCalDavSync &) = delete;
    TCalDavSync &operator=(const TCalDavSync &) = delete;

    // Starts a sync and returns; `done` comes when it has ended, once. The
    // store is read at each step, so saves made meanwhile are never
    // overwritten (they go up with the next sync). `today` bounds the window
    // of other programs' recurring events; `stamp` is the uploads' DTSTAMP.
    void Run(TDateTime today, std::time_t stamp, TDone done);
    bool Running() const { return static_cast<bool>(FDone); }
    // Called after each entry that a sync changed in the store, with its
    // day; a calendar of another program merged in tells of everything.
    std::function<void(const TChangedDays &days)> StoreChanged;

private:
    void Listed(const TDavAnswer &answer);
    void Next();
    void Step(const std::string &key);
    void StepForeign(const std::string &href, const std::string &etag);
    void Put(const std::string &key, const TSyncEntry &entry, const std::string &ifMatch);
    void Fail(const TDavAnswer &answer, std::string_view what);
    void Finish(bool ok, std::string error = {});

    std::optional<TSyncEntry> Local(const std::string &key) const;
    void ApplyLocal(const std::string &key, const TSyncEntry &entry);
    std::optional<TSyncEntry> Theirs(const std::string &key, const std::string &body) const;

    TScheduleStore &FStore;
    IDavClient &FClient;
    std::string FStatePath;
    std::string FCollection;
    TSyncState FState;
    TDateTime FToday = 0;
    std::time_t FStamp = 0;
    std::map<std::string, std::string> FRemote; // our keys on the server -> ETag
    std::deque<std::pair<std::string, std::string>> FForeignQueue;
    std::deque<std::string> FQueue;
    TSyncReport FReport;
    TDone FDone;
};

// When to sync: at start, after saves, every 15 minutes, and how failures
// are told: once until a sync succeeds again, not at every retry.
class TSyncSchedule {
public:
    static constexpr std::uint32_t kPeriodMs = 15 * 60 * 1000;
    // Asks for a sync: now, or as soon as the running one ends.
    void Request() { FWanted = true; }
    // With the clock's tick count: true when a sync should start now.
    bool Due(std::uint32_t tick, bool running);
    // After a sync: true when its failure is news to the person.
    bool Finished(const TSyncReport &report);

private:
    bool FWanted = true;
    bool FStarted = false;
    std::uint32_t FLast = 0;
    bool FFailing = false;
};

} // namespace veltra
