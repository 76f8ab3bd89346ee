#include "app/schedule_watch.h"

#include "app/main_form.h"
#include "schedules/schedule_store.h"
#include "settings/data_folder.h"

#include <QDir>

#include <cstdio>

namespace veltra {

TScheduleWatch::TScheduleWatch(TVeltraMainForm &mainForm) : FMainForm(mainForm)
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
    if (FMainForm.DataFolda.isEmpty())
        return;
    const std::string data = FMainForm.DataFolda.toStdString();
    for (const std::string &folder : {data, ScheduleFolderPath(data), AllwaysScheduleFolderPath(data)}) {
        const QString name = QString::fromStdString(folder);
        // A folder watched for the first time (made after the start, or
        // made again) may have changed before: read everything once.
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
    TScheduleStore *store = FMainForm.ScheduleStore.get();
    if (!store)
        return false;
    TakeReported();
    // Without a watch nothing is reported, so everything is looked at.
    const bool everything = FLost || !FWatch.Usable();
    bool changed = false;
    try {
        changed = store->CatchUpWithDisk(everything ? nullptr : &FChanged);
    } catch (const std::exception &e) {
        // Left as it is; the next change is read again.
        std::fprintf(stderr, "Veltra: %s\n", e.what());
        return false;
    }
    FChanged.clear();
    FLost = false;
    if (!changed)
        return false;
    if (FMainForm.Calendars)
        FMainForm.Calendars->RepaintCalendars();
    if (Changed)
        Changed();
    return true;
}

} // namespace veltra
