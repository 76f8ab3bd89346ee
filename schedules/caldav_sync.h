// Two-way sync of the schedule store with one CalDAV calendar collection.
//
// The store's text files stay the truth on this machine; the server holds a
// copy of every entry as a resource of its own ("day-20240305.ics",
// "yearly-0305.ics", written by EntryIcs), and each time in its lines as a
// timed event of its own beside it ("day-20240305-at-0.ics"): a calendar
// server keeps one event per resource. A state file in the data folder
// remembers, per entry, the server's ETag and the entry as it was when both
// sides last agreed, so that a sync can tell which side changed:
//   - only this side: upload (If-Match the known ETag, or If-None-Match: *
//     for a new resource), or delete on the server (If-Match);
//   - only the server: take its entry, or remove ours when it was deleted;
//   - both, differently: a conflict. The day keeps our lines and gains the
//     server's lines it lacks, each starting with kConflictMark, and that
//     merged text goes to both sides, so nothing either side wrote is lost
//     and the person sees where to look.
// A deletion on one side and an edit on the other keep the edit.
//
// Resources other programs put in the collection are events, not lines:
// they go into the events store as they are (with their href and ETag),
// are replaced when their ETag changes and removed when they are gone from
// the server. An event edited or deleted here goes back to its own resource
// (If-Match); the state remembers a digest of each event's text as last
// synced, which is how an edit is told from the server's copy.
//
// What changed on the server is learnt from the collection's sync token
// (RFC 6578 sync-collection) where the server has one, else from the ETag
// listing, and fetched with calendar-multiget in batches. A server that
// answers a conditional request with 412 changed in between: the resource
// is fetched again and the entry decided once more; one refused sync after
// sync is told once.
#pragma once

#include "model/changed_days.h"
#include "platform/dav_client.h"
#include "platform/date_time.h"
#include "schedules/schedule_text.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace veltra {

class TScheduleStore;
class TEventStore;

// Starts each line of the other side's text that a conflict adds to a day.
inline constexpr std::string_view kConflictMark = "【競合】";

// What one entry holds, as the sync compares it.
struct TSyncEntry {
    TLineList Lines;
    std::int32_t Mark = 0;
    std::int32_t Colour = -1;
    // Dated entries: the personal holiday override of the day, when set.
    std::optional<bool> Holiday;
    bool Empty() const { return Lines.empty() && Mark == 0 && Colour == -1 && !Holiday; }
    bool operator==(const TSyncEntry &) const = default;
};

// Our lines, then each of theirs we do not have (counted, like an import),
// marked; our mark, colour and holiday unless we have none.
TSyncEntry MergeConflict(const TSyncEntry &ours, const TSyncEntry &theirs);

// An entry's key: "day-YYYYMMDD" or "yearly-MMDD"; its resource is key + ".ics".
struct TSyncKey {
    bool Yearly = false;
    TDateTime Day = 0; // for a yearly entry, the day in the year 2000
};
std::string SyncKeyName(const TSyncKey &key);
std::optional<TSyncKey> ParseSyncKey(std::string_view name);

// The entries the calendar shows (the first of several for one day), by key;
// entries without lines, mark, colour and holiday are left out.
std::map<std::string, TSyncEntry> LocalSyncEntries(const TScheduleStore &store);

// The state file's layout; older files are read, and the first sync that
// reads one repairs what the old sync did to the days.
inline constexpr int kSyncStateVersion = 2;

// What both sides agreed on at the last sync.
struct TSyncState {
    int Version = kSyncStateVersion;
    std::string Collection; // the address it belongs to
    std::string SyncToken;  // the collection's, when the server gives one
    struct TRecord {
        std::string ETag;
        TSyncEntry Synced;
        std::set<std::string> Timed; // names of the entry's timed resources on the server
        int Refused = 0;             // syncs in a row whose upload the server refused
    };
    std::map<std::string, TRecord> Entries; // by key
    struct TForeign {
        std::string ETag;
        // Of the text as last synced; empty when the event was not kept
        // (too large, no calendar), so it is never written back.
        std::string Digest;
        int Refused = 0;
    };
    std::map<std::string, TForeign> Foreign; // other programs' resources, by href
    std::set<std::string> Told;              // notices already given
};

// "CalDavSync.txt" in the data folder.
std::string SyncStatePath(const std::string &dataFolda);
// A missing or unreadable file is an empty state (of version 0): the next
// sync then compares contents and takes what both sides agree on without
// asking anybody.
TSyncState LoadSyncState(const std::string &path);
// Throws TFileError.
void SaveSyncState(const std::string &path, const TSyncState &state);

// One resource of a multistatus answer.
struct TDavEntry {
    std::string Href; // as the server wrote it, percent-encoded
    std::string ETag;
    bool Collection = false;
    bool Gone = false;        // a 404 status: removed (sync-collection) or missing (multiget)
    std::string CalendarData; // calendar-multiget
};
struct TMultistatus {
    std::vector<TDavEntry> Entries;
    std::string SyncToken;
};
// nullopt when `xml` is no multistatus answer.
std::optional<TMultistatus> ParseMultistatus(std::string_view xml);

// What the first sync of this version took out of the days: lines the old
// sync had copied into them from other programs' events. "CalDavRepair.txt"
// in the data folder keeps them.
std::string SyncRepairPath(const std::string &dataFolda);

struct TSyncReport {
    bool Ok = false;
    std::string ErrorText; // when !Ok; never holds the password
    int Uploaded = 0;
    int Downloaded = 0; // entries and events changed or removed here
    int DeletedOnServer = 0;
    int Conflicts = 0;
    int Deferred = 0; // answered 412 twice: left for the next sync
    int Repaired = 0; // copied lines taken out of the days
    // Each for the person, and each only once: a resource skipped because
    // it lies on another server, an entry the server keeps refusing, what
    // the repair took out.
    std::vector<std::string> Notices;
};

class TCalDavSync {
public:
    using TDone = std::function<void(const TSyncReport &)>;
    // The client must already point at the collection (IDavClient::SetAccount).
    TCalDavSync(TScheduleStore &store, TEventStore &events, IDavClient &client, std::string statePath,
                std::string collection);
    ~TCalDavSync();
    TCalDavSync(const TCalDavSync &) = delete;
    TCalDavSync &operator=(const TCalDavSync &) = delete;

    // Starts a sync and returns; `done` comes when it has ended, once. The
    // store is read at each step, so saves made meanwhile are never
    // overwritten (they go up with the next sync). `today` bounds the days
    // the repair looks at; `stamp` is the uploads' DTSTAMP.
    void Run(TDateTime today, std::time_t stamp, TDone done);
    bool Running() const { return static_cast<bool>(FDone); }
    // Called with the days whose entries or events a sync changed here, as
    // it goes (a batch at a time: a first sync changes thousands).
    std::function<void(const TChangedDays &)> StoreChanged;
    // Of every request, answer included; a listing of the whole collection
    // may take a server minutes the first time it is asked.
    std::chrono::milliseconds RequestDeadline{60000};
    std::chrono::milliseconds ListingDeadline{std::chrono::minutes(2)};
    // The alarm of the timed events, minutes before their time.
    int AlarmLeadMinutes = 10;
    // Resources asked for in one calendar-multiget.
    std::size_t BatchSize = 100;
    // Syncs in a row an upload may be refused before it is told.
    static constexpr int kRefusalsTold = 3;

private:
    struct TFetched {
        std::string Href;
        std::string ETag;
        std::string Body;
    };

    void Send(TDavRequest request, IDavClient::TDone done, bool listing = false);
    void List(bool incremental);
    void ListByPropfind();
    void Listed(const TMultistatus &listing, bool full);
    void FetchNext();
    void FetchOneByOne(std::vector<std::string> hrefs);
    void Fetched(const std::vector<TFetched> &items);
    void TakeForeign(const TFetched &item);
    void AfterFetch();
    void TakeQuietly();
    void ForeignNext();
    void ForeignRefetch(const std::string &href);
    void Next();
    void Step(const std::string &key);
    void Decide(const std::string &key, const std::string &etag, const std::optional<TSyncEntry> &theirs, bool retried);
    void Put(const std::string &key, const TSyncEntry &entry, const std::string &ifMatch, bool retried);
    void Refetch(const std::string &key);
    void Delete(const std::string &key, const std::string &ifMatch, bool retried);
    void PutTimed(const std::string &key, std::vector<std::pair<std::string, std::string>> resources,
                  std::set<std::string> stale);
    void Refused(const std::string &key);
    void Fail(const TDavAnswer &answer, std::string_view what);
    void Finish(bool ok, std::string error = {});
    void Tell(const std::string &notice);
    void FlushChanged();

    std::optional<TSyncEntry> Local(const std::string &key) const;
    void ApplyLocal(const std::string &key, const TSyncEntry &entry);
    std::optional<TSyncEntry> Theirs(const std::string &key, const std::string &body) const;
    std::string HrefOf(const std::string &key) const;
    void Repair();
    TSyncEntry Repaired(const std::string &key, TSyncEntry entry, bool log);

    TScheduleStore &FStore;
    TEventStore &FEvents;
    IDavClient &FClient;
    std::string FStatePath;
    std::string FCollection;
    std::string FCollectionPath; // its server path, ending in "/"
    TSyncState FState;
    bool FRepair = false;
    TDateTime FToday = 0;
    std::time_t FStamp = 0;
    std::string FNewToken;
    // What the listing found changed on the server: our keys (the new ETag,
    // or nullopt when the resource is gone) and other programs' hrefs.
    std::map<std::string, std::optional<std::string>> FOurChanges;
    std::map<std::string, std::string> FOurHrefs; // key -> href as listed
    std::map<std::string, std::set<std::string>> FTimedListed;
    std::deque<std::string> FToFetch;
    std::map<std::string, std::optional<TSyncEntry>> FTheirs; // fetched: key -> parsed (nullopt: no calendar)
    std::map<std::string, std::string> FTheirTags;
    std::deque<std::string> FForeignQueue; // hrefs of events edited or deleted here
    std::deque<std::string> FQueue;
    std::set<std::string> FToldNow;
    // The repair: lines the old sync copied from other programs' events,
    // by day, each as often as it would have copied it.
    std::map<TDateTime, std::map<std::string, int>> FCopied;
    std::string FRepairLog;
    TChangedDays FChanged;
    bool FUseMultiget = true;
    TSyncReport FReport;
    TDone FDone;
    std::uint64_t FRun = 0; // answers of an aborted run are dropped
};

// When to sync: at start, after saves, every 15 minutes, and how failures
// are told: once until a sync succeeds again, not at every retry. A sync
// that failed is not tried again at once, even when asked (its own saves
// ask, and a full disk would start it every second): the wait doubles from
// kFirstRetryMs to kPeriodMs.
class TSyncSchedule {
public:
    static constexpr std::uint32_t kPeriodMs = 15 * 60 * 1000;
    static constexpr std::uint32_t kFirstRetryMs = 30 * 1000;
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
    std::uint32_t FRetryMs = kFirstRetryMs;
};

} // namespace veltra
