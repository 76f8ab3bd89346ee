// Other programs' events on the days the months show.
//
// The program's one events store, and the occurrences of its events for the
// shown days as the expander last worked them out. Expansion runs on the
// expander's thread; the cells, the popup and the alarms read the last
// answer and are told which days it changed, so nothing waits on an
// object's rules and time zones. A store without events never loads the
// iCalendar code nor starts the thread.
#pragma once

#include "model/changed_days.h"
#include "model/day_event.h"
#include "schedules/event_expander.h"
#include "schedules/event_store.h"
#include "schedules/icalendar.h"

#include <QObject>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace veltra {

class TDayEvents : public QObject {
    Q_OBJECT
public:
    explicit TDayEvents(std::string dataFolda, TIcsBudget budget = {});
    ~TDayEvents() override;

    TEventStore &Store() { return FStore; }
    const TEventStore &Store() const { return FStore; }

    // The folder as it is on the disk now: another program, an import or
    // the sync wrote it.
    void Reload();
    // The store was changed through Store(): work the days out again.
    void Changed();
    // An occurrence changed or deleted in the editor: the event's new text
    // into the store (a synced one goes to its server with the next sync),
    // and the days worked out again. Throws TIcsError or TFileError.
    void Apply(const TEventEdit &edit);
    // The months shown are first..last (whole days, both included).
    void ShowDays(TDateTime first, TDateTime last);

    // The occurrences touching `day`, by start; none outside the shown days.
    std::vector<TEventOccurrence> On(TDateTime day) const;
    // Of every shown day, for the search and the alarms.
    const std::map<TDateTime, std::vector<TEventOccurrence>> &ByDay() const { return FByDay; }

signals:
    // The occurrences of these days are not what they were.
    void DaysChanged(const veltra::TChangedDays &days);
    // Events or time zones the expansion had to leave out, each named once.
    void Skipped(const QString &text);

private:
    void Ask();
    void Take(TExpansionAsked asked, const std::shared_ptr<const TExpansion> &expansion);

    TIcsBudget FBudget;
    TEventStore FStore;
    std::unique_ptr<TEventExpander> FExpander;
    TDateTime FFirst = 0, FLast = -1;
    std::map<TDateTime, std::vector<TEventOccurrence>> FByDay;
    std::set<std::string> FTold;
};

} // namespace veltra
