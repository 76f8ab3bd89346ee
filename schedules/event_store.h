// Events other programs made, kept as the iCalendar objects they are.
//
// An event that arrives from the CalDAV collection (a phone's, khal's) or
// from an imported .ics file is never turned into lines of a day's text:
// that lost its time, its rule and its identity, and the sync then sent it
// back as if this program had written it. It is kept whole, one object per
// UID (the series with its moved occurrences), in the folder "Events" of the
// data folder beside the day texts, and shown on its days by expanding it for
// the days being looked at.
//
// The store itself needs no libical: it keeps texts and their names. Reading
// the objects (splitting an import, expanding recurrence, editing) is the
// iCalendar module's work, bounded in time and size because the objects come
// from outside.
#pragma once

#include "model/day_event.h"
#include "platform/date_time.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltra {

enum class TEventOrigin {
    Synced,   // a resource of the CalDAV collection, written back there
    Imported, // from an .ics file; edited here only
};

struct TStoredEvent {
    // The store's own name for the event, stable across loads: "dav:" + the
    // href for a synced event, "ics:" + the UID for an imported one.
    std::string Key;
    TEventOrigin Origin = TEventOrigin::Imported;
    std::string Href; // synced: the resource, as the server wrote it
    std::string ETag; // synced: the server's ETag of the text below
    std::string Uid;
    // One VCALENDAR: the event (the series and its RECURRENCE-ID
    // overrides) with the VTIMEZONEs it names, as its maker wrote it or as
    // edited here.
    std::string Ics;
    bool operator==(const TStoredEvent &) const = default;
};

// The folder "Events" of the data folder. Each change is written through
// before it returns (crash-safe replacement); a failure throws TFileError and
// leaves the store as it was.
class TEventStore {
public:
    explicit TEventStore(std::string dataFolda);

    // Replaces the contents with what the folder holds; a missing folder is
    // an empty store. Unreadable entries (too large, not an entry of this
    // store, a second entry of a key already read) are left out and their
    // file names listed in Damaged; they stay on the disk untouched.
    void Load();
    std::vector<std::string> Damaged;

    const TStoredEvent *Find(std::string_view key) const;
    const std::map<std::string, TStoredEvent, std::less<>> &All() const { return FEvents; }

    void Put(TStoredEvent event);
    void Remove(std::string_view key);
    // Many at once, as an import or a first sync brings them: as safe as
    // one Put each, with one flush to the disk for all instead of one each.
    // On a failure, the events written before it stay, the others are left
    // as they were.
    void PutAll(std::vector<TStoredEvent> events);

    // Grows with every change, so that expansions made for an older
    // generation are known to be stale.
    std::uint64_t Generation() const { return FGeneration; }

    std::string Folder() const;

private:
    std::string FileOf(std::string_view key) const;

    std::string FDataFolda;
    std::map<std::string, TStoredEvent, std::less<>> FEvents;
    std::map<std::string, std::string, std::less<>> FFiles; // key -> entry's file name in Folder()
    std::uint64_t FGeneration = 0;
};

// What an expansion or a reading may spend on outside data. An object or a
// time zone that would go past it is skipped and named, never half shown.
struct TIcsBudget {
    std::chrono::milliseconds Deadline{2000}; // for the whole call
    int MaxOccurrencesPerEvent = 5000;        // within the asked days
    int MaxRuleStepsPerEvent = 200000;        // rule iterations, before the asked days included
    std::size_t MaxObjectBytes = 1024 * 1024; // one event's text
};

struct TEventSkip {
    std::string What; // the event's SUMMARY or UID, or the time zone's TZID
    std::string Why;  // Japanese, for the person
    std::string Key;  // TStoredEvent::Key of an expanded event; empty elsewhere
};

struct TExpansion {
    std::vector<TEventOccurrence> Occurrences; // by start, then key
    std::vector<TEventSkip> Skipped;
};

// The local days an occurrence touches, first..last: the end is exclusive,
// so an event ending at midnight is not on the next day.
TDateTime FirstDayOf(const TEventOccurrence &occurrence);
TDateTime LastDayOf(const TEventOccurrence &occurrence);

// The occurrences of `expansion` on each day they touch, in the
// expansion's order; only days from..to (both included) are filled.
std::map<TDateTime, std::vector<const TEventOccurrence *>> OccurrencesByDay(const TExpansion &expansion, TDateTime from,
                                                                            TDateTime to);

} // namespace veltra
