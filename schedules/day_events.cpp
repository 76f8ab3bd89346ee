/*
 * Turns the stored events into a map from day to occurrences and reports which days changed.
 * Reloads, edits and a new range of shown days all end in Ask, which either answers at once for an
 * empty store or sends a snapshot to the expander. The answer comes back to Take, which replaces
 * the map and emits the signals. Until ShowDays has given a range, nothing is worked out.
 */
#include "schedules/day_events.h"

#include "schedules/day_cell_source.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace veltra {

TDayEvents::TDayEvents(std::string dataFolda, TIcsBudget budget) : FBudget(budget), FStore(std::move(dataFolda))
{
    FStore.Load();
}

TDayEvents::~TDayEvents() = default;

void TDayEvents::Reload()
{
    FStore.Load();
    Ask();
}

void TDayEvents::Changed()
{
    Ask();
}

void TDayEvents::Apply(const TEventEdit &edit)
{
    const TStoredEvent *event = FStore.Find(edit.Occurrence.Key);
    if (!event)
        throw TIcsError("この予定はもうありません。");
    const std::string ics = EditEvent(event->Ics, edit);
    // Empty text means nothing of the event is left after the edit, so its entry goes too.
    if (ics.empty()) {
        FStore.Remove(edit.Occurrence.Key);
    } else {
        // Starting from a copy of the stored event keeps its other fields; only the text is
        // replaced.
        TStoredEvent changed = *event;
        changed.Ics = ics;
        FStore.Put(std::move(changed));
    }
    Ask();
}

void TDayEvents::ShowDays(TDateTime first, TDateTime last)
{
    if (first == FFirst && last == FLast)
        return;
    FFirst = first;
    FLast = last;
    Ask();
}

std::vector<TEventOccurrence> TDayEvents::On(TDateTime day) const
{
    const auto it = FByDay.find(day);
    return it == FByDay.end() ? std::vector<TEventOccurrence>{} : it->second;
}

void TDayEvents::Ask()
{
    // The initial range 0..-1 ends here, so a Reload before the first ShowDays only loads.
    if (FLast < FFirst)
        return;
    if (FStore.All().empty()) {
        // Nothing to work out: the days that showed events show none now.
        Take({FStore.Generation(), FFirst, FLast}, std::make_shared<const TExpansion>());
        return;
    }
    if (!FExpander) {
        FExpander = std::make_unique<TEventExpander>(FBudget);
        connect(FExpander.get(), &TEventExpander::Expanded, this,
                [this](TExpansionAsked asked, const std::shared_ptr<const TExpansion> &expansion) {
                    // An answer to an older question is followed by the newer one.
                    if (asked == TExpansionAsked{FStore.Generation(), FFirst, FLast})
                        Take(asked, expansion);
                });
    }
    // The expander gets its own copies, so the store can change while an expansion is still
    // running.
    auto snapshot = std::make_shared<std::vector<TStoredEvent>>();
    snapshot->reserve(FStore.All().size());
    for (const auto &[key, event] : FStore.All())
        snapshot->push_back(event);
    FExpander->Request(std::move(snapshot), {FStore.Generation(), FFirst, FLast});
}

void TDayEvents::Take(TExpansionAsked asked, const std::shared_ptr<const TExpansion> &expansion)
{
    // One occurrence an event a day, its first: a rule every minute would
    // otherwise give a cell, the popup and the alarms 1,440 of one event.
    std::map<TDateTime, std::vector<TEventOccurrence>> byDay;
    // The views point into the keys held by the expansion, which outlives this set.
    std::set<std::pair<TDateTime, std::string_view>> taken;
    for (const TEventOccurrence &o : expansion->Occurrences) {
        // Clipped to the days asked for: an event from the 30th to the 3rd, with the 1st as first
        // shown day, fills only the 1st to the 3rd.
        const TDateTime first = std::max(FirstDayOf(o), asked.First), last = std::min(LastDayOf(o), asked.Last);
        for (TDateTime d = first; d <= last; d += 1)
            if (taken.insert({d, o.Key}).second)
                byDay[d].push_back(o);
    }
    TChangedDays changed;
    for (const auto &[day, list] : byDay) {
        const auto old = FByDay.find(day);
        if (old == FByDay.end() || old->second != list)
            changed.Dates.push_back(day);
    }
    // Days that lost their last occurrence are missing from the new map, so the loop above cannot
    // find them.
    for (const auto &[day, list] : FByDay)
        if (!byDay.count(day))
            changed.Dates.push_back(day);
    // Replaced after the comparison, which needs the old map, and before the signals, so that a
    // receiver calling On reads the new answer.
    FByDay = std::move(byDay);
    FAnswer = expansion;
    QStringList news;
    for (const TEventSkip &skip : expansion->Skipped)
        if (FTold.insert(skip.What + "\t" + skip.Why).second)
            news << QString::fromStdString(skip.What + ": " + skip.Why);
    if (!changed.Empty())
        emit DaysChanged(changed);
    if (!news.isEmpty())
        emit Skipped(news.join(QLatin1Char('\n')));
}

} // namespace veltra
