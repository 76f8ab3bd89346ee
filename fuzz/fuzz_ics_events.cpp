// iCalendar files of other programs: any bytes either are refused as no
// calendar or split into events that expand within their budget, each
// occurrence inside the days asked, every skip named; an event edited and
// expanded again still ends.
#include "fuzz_check.h"
#include "schedules/icalendar.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace veltra;
    setenv("TZ", "JST-9", 1);
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    TIcsBudget budget;
    budget.Deadline = std::chrono::milliseconds(500);
    budget.MaxRuleStepsPerEvent = 20000;
    TIcsSplit split;
    try {
        split = SplitIcs(bytes, budget);
    } catch (const TIcsError &) {
        return 0;
    }
    FUZZ_CHECK(split.Events.size() + split.Skipped.size() <= static_cast<std::size_t>(split.Read));
    std::vector<const TStoredEvent *> events;
    for (const TStoredEvent &e : split.Events) {
        FUZZ_CHECK(e.Key == "ics:" + e.Uid);
        events.push_back(&e);
    }
    const TDateTime first = EncodeDate(2027, 1, 1), last = EncodeDate(2027, 1, 31);
    const TExpansion x = ExpandEvents(events, first, last, budget);
    for (const TEventOccurrence &o : x.Occurrences) {
        FUZZ_CHECK(o.Start < last + 1);
        FUZZ_CHECK(LastDayOf(o) >= first);
    }
    for (const TEventSkip &s : x.Skipped)
        FUZZ_CHECK(!s.Why.empty());
    if (!x.Occurrences.empty()) {
        TEventEdit edit{.OnlyThisOccurrence = true, .Summary = "edited"};
        edit.Occurrence = x.Occurrences.front();
        for (const TStoredEvent &e : split.Events) {
            if (e.Key != edit.Occurrence.Key)
                continue;
            try {
                const TStoredEvent changed{e.Key, e.Origin, "", "", e.Uid, EditEvent(e.Ics, edit)};
                ExpandEvents({&changed}, first, last, budget);
            } catch (const TIcsError &) {
            }
        }
    }
    return 0;
}
