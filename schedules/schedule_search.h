// Finding schedule lines by words, and ordering what was found.
#pragma once

#include "platform/date_time.h"
#include "schedules/event_store.h"

#include <string>
#include <string_view>
#include <vector>

namespace veltra {

class TScheduleStore;

// The words of a search text: ideographic spaces count as spaces, and a run
// of spaces separates like one. Empty for a blank text.
std::vector<std::string> SearchWords(std::string_view text);

// Folds letter case for comparison: ASCII, Latin-1, Greek and Cyrillic
// capitals and the full-width Latin capitals become small letters; every
// other character is kept. Invalid UTF-8 bytes are kept as they are.
std::string FoldCase(std::string_view text);

struct TSearchHit {
    std::string DateText; // "2019/03/05", or "2019/3/5" for a yearly entry
    std::string Line;
    TDateTime Date = 0; // the day the hit opens in the editor
    bool Yearly = false;
    std::string EventKey = {}; // another program's event (TStoredEvent::Key); empty for a line
};

// Lines that contain every word, letter case ignored: dated entries in store
// order, then yearly entries, each given the current year.
std::vector<TSearchHit> SearchSchedules(const TScheduleStore &store, const std::vector<std::string> &words,
                                        int currentYear);

// Other programs' events whose title, place or description holds every
// word, letter case ignored, one hit an event: of the occurrences in
// `expansion` (the days the caller looks through), the first on or after
// `today`, else the last before it. The line is the title, after the start
// time "[HH:MM] " of a timed event.
std::vector<TSearchHit> SearchEvents(const TExpansion &expansion, const std::vector<std::string> &words,
                                     TDateTime today);

// The sort key of a hit: its date text, a comma and the two cells as comma
// text (a cell with a blank, a comma or a double quote goes between double
// quotes, inner quotes doubled).
std::string SearchSortKey(const TSearchHit &hit);

// Orders by the sort keys, compared without regard to letter case, oldest
// first or reversed. The order is that of the texts: a yearly 2019/3/5 sorts
// after 2019/12/31.
void SortSearchHits(std::vector<TSearchHit> &hits, bool newestFirst);

} // namespace veltra
