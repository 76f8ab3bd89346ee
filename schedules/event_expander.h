// The events' occurrences worked out away from the interface thread.
//
// Expanding another program's events costs what their rules and time zones
// make it cost, up to the budget's deadline; the interface must never wait
// on that. It hands the expander a snapshot of the store with its generation
// and the days it shows, keeps showing the last answer it had, and asks again
// when the store's generation or the shown days change.
#pragma once

#include "schedules/event_store.h"

#include <QObject>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace veltra {

using TEventSnapshot = std::shared_ptr<const std::vector<TStoredEvent>>;

// What one answer is for.
struct TExpansionAsked {
    std::uint64_t Generation = 0;
    TDateTime First = 0, Last = 0;
    bool operator==(const TExpansionAsked &) const = default;
};

class TEventExpander : public QObject {
    Q_OBJECT
public:
    explicit TEventExpander(TIcsBudget budget = {}, QObject *parent = nullptr);
    ~TEventExpander() override;

    // Returns at once. A request that arrives while another is being worked
    // on replaces any still waiting: only the newest is answered after the
    // one under way.
    void Request(TEventSnapshot events, TExpansionAsked asked);

    // The newest answer so far (null before the first); shown until a newer
    // one arrives.
    std::shared_ptr<const TExpansion> Last() const { return FLast; }
    TExpansionAsked LastAsked() const { return FLastAsked; }

signals:
    // On the thread the expander lives on.
    void Expanded(veltra::TExpansionAsked asked, std::shared_ptr<const veltra::TExpansion> expansion);

private:
    void Run();
    void Deliver(TExpansionAsked asked, std::shared_ptr<const TExpansion> expansion);

    TIcsBudget FBudget;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStopping = false;
    bool FPending = false;
    TEventSnapshot FPendingEvents;
    TExpansionAsked FPendingAsked;
    std::shared_ptr<const TExpansion> FLast;
    TExpansionAsked FLastAsked;
    std::thread FThread; // last: started once the rest is in place
};

} // namespace veltra

Q_DECLARE_METATYPE(veltra::TExpansionAsked)
Q_DECLARE_METATYPE(std::shared_ptr<const veltra::TExpansion>)
