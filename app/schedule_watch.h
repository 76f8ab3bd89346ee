// Schedule files changed by other programs (the terminal tool, a sync tool,
// a text editor) while the calendar runs: the store takes them in and the
// months and the alarms show them within a moment.
#pragma once

#include "model/changed_days.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace veltra {

class TScheduleStore;

class TScheduleWatch : public QObject {
    Q_OBJECT
public:
    explicit TScheduleWatch(TScheduleStore &store);

    // Reads the store's files as they are now; when that differs from the
    // store, the store takes it and StoreChanged tells. The program's own
    // saves leave files and store alike, so they change nothing here.
    // Returns whether the store changed.
    bool CatchUp();

    // A burst of changes (a file, then "Config.ini") is read once, this long
    // after its first change.
    static constexpr int kSettleMs = 250;

signals:
    // The store took another program's change.
    void StoreChanged(const veltra::TChangedDays &days);

private:
    // Files and folders any change of which is looked at; refreshed after
    // each look, since a file replaced through a rename is a new file.
    void WatchFiles();

    TScheduleStore &FStore;
    QFileSystemWatcher FWatcher;
    QTimer FSettle;
};

} // namespace veltra
