/*
 * Gathers reports of changed schedule files and lets the store read them in one go, then signals
 * what differs. Reports pile up in FChanged, or in FLost when single paths are not enough, until a
 * read succeeds. The settle timer leads to CatchUp, which can also be called directly.
 */
#include "app/schedule_watch.h"

#include "schedules/event_store.h"
#include "schedules/schedule_store.h"
#include "settings/data_folder.h"

#include <QDir>

#include <algorithm>
#include <cstdio>

namespace veltra {

TScheduleWatch::TScheduleWatch(TScheduleStore &store) : FStore(store)
{
    FSettle.setSingleShot(true);
    FSettle.setInterval(kSettleMs);
    connect(&FSettle, &QTimer::timeout, this, [this] {
        CatchUp();
        WatchFolders();
    });
    if (FWatch.Usable()) {
        FNotifier = std::make_unique<QSocketNotifier>(FWatch.Fd(), QSocketNotifier::Read);
        connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] {
            TakeReported();
            // A running wait is not restarted, so steady changes cannot put the read off: reports
            // at 0, 100 and 200 ms are all read at 250.
            if ((!FChanged.empty() || FLost) && !FSettle.isActive())
                FSettle.start();
        });
    }
    WatchFolders();
}

QStringList TScheduleWatch::Watched() const
{
    QStringList out;
    for (const auto &folder : FWatch.Folders())
        out << QString::fromStdString(folder);
    return out;
}

void TScheduleWatch::WatchFolders()
{
    const std::string data = FStore.DataFolda();
    if (data.empty())
        return;
    for (const std::string &folder :
         {data, ScheduleFolderPath(data), AllwaysScheduleFolderPath(data), TEventStore(data).Folder()}) {
        // The order of these tests matters: Add must run before FStarted is asked, so that the
        // first pass adds its folders too, without marking anything as lost.
        const QString name = QString::fromStdString(folder);
        // A folder watched for the first time after the start (made late,
        // or made again) may have changed unseen: read everything once.
        if (!Watched().contains(name) && QDir(name).exists() && FWatch.Add(folder) && FStarted)
            FLost = true;
    }
    FStarted = true;
}

void TScheduleWatch::TakeReported()
{
    auto changes = FWatch.Take();
    FLost = FLost || changes.Lost;
    FChanged.merge(changes.Paths);
}

bool TScheduleWatch::CatchUp()
{
    TakeReported();
    // Without a watch nothing is reported, so everything is looked at.
    const bool everything = FLost || !FWatch.Usable();
    // The closing slash limits the prefix test to this folder: for "/d/ev/", the path "/d/ev/a"
    // matches and "/d/ev2/a" does not.
    const std::string events = TEventStore(FStore.DataFolda()).Folder() + "/";
    const bool eventsChanged =
        everything || std::any_of(FChanged.begin(), FChanged.end(),
                                  [&](const std::string &path) { return path.compare(0, events.size(), events) == 0; });
    if (eventsChanged)
        emit EventsChanged();
    TChangedDays days;
    bool changed = false;
    try {
        changed = FStore.CatchUpWithDisk(everything ? nullptr : &FChanged, &days);
    } catch (const std::exception &e) {
        // Left as it is; the next change is read again.
        std::fprintf(stderr, "Veltra: %s\n", e.what());
        return false;
    }
    // Reached only after a successful read. When the store throws, the paths and the flag stay for
    // the next call.
    FChanged.clear();
    FLost = false;
    if (changed)
        emit StoreChanged(days);
    return changed;
}

} // namespace veltra
