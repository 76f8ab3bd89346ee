/*
 * Runs ExpandEvents on a worker thread and hands each result back to the object's own thread.
 * Request fills a single pending slot under FMutex and wakes Run, which takes the slot, works
 * unlocked and queues Deliver. Deliver alone writes FLast and FLastAsked, on the object's thread,
 * so they need no lock.
 */
#include "schedules/event_expander.h"

#include "schedules/icalendar.h"

#include <QMetaObject>

namespace veltra {

TEventExpander::TEventExpander(TIcsBudget budget, QObject *parent)
    : QObject(parent), FBudget(budget), FThread([this] { Run(); })
{
    // Registered so that queued connections can carry the arguments of Expanded.
    qRegisterMetaType<TExpansionAsked>();
    qRegisterMetaType<std::shared_ptr<const TExpansion>>();
}

TEventExpander::~TEventExpander()
{
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_one();
    // Waits at most for the expansion under way, which its deadline bounds.
    FThread.join();
}

void TEventExpander::Request(TEventSnapshot events, TExpansionAsked asked)
{
    {
        std::lock_guard lock(FMutex);
        FPending = true;
        FPendingEvents = std::move(events);
        FPendingAsked = asked;
    }
    FWake.notify_one();
}

void TEventExpander::Run()
{
    for (;;) {
        TEventSnapshot events;
        TExpansionAsked asked;
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FStopping || FPending; });
            // Tested before the request is taken, so one still waiting at shutdown is dropped.
            if (FStopping)
                return;
            FPending = false;
            // The local snapshot keeps the events alive while the pointers in all refer to them.
            events = std::move(FPendingEvents);
            asked = FPendingAsked;
        }
        auto expansion = std::make_shared<TExpansion>();
        try {
            std::vector<const TStoredEvent *> all;
            if (events) {
                all.reserve(events->size());
                for (const TStoredEvent &e : *events)
                    all.push_back(&e);
            }
            *expansion = ExpandEvents(all, asked.First, asked.Last, FBudget);
        } catch (const std::exception &e) {
            // Without the iCalendar module nothing can be shown; say so once.
            expansion->Skipped.push_back({"iCalendar", e.what(), ""});
        }
        QMetaObject::invokeMethod(
            this, [this, asked, expansion] { Deliver(asked, expansion); }, Qt::QueuedConnection);
    }
}

void TEventExpander::Deliver(TExpansionAsked asked, std::shared_ptr<const TExpansion> expansion)
{
    // Stored before the signal, so a slot that calls Last already gets this answer.
    FLast = expansion;
    FLastAsked = asked;
    emit Expanded(asked, std::move(expansion));
}

} // namespace veltra
