// Schedule files changed by other programs (the terminal tool, a sync tool,
// a text editor) while the calendar runs: the store takes them in and the
// months and the alarms show them within a moment.
#pragma once

#include "model/changed_days.h"
#include "platform/folder_watch.h"

#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <set>
#include <string>

namespace veltra {

class TScheduleStore;

class TScheduleWatch : public QObject {
    Q_OBJECT
public:
    explicit TScheduleWatch(TScheduleStore &store);

    // Reads the files reported changed so far (also those the kernel has
    // reported and no event has handed on yet); when the store then
    // differs, StoreChanged tells. The program's own saves leave files and
    // store alike, so they change nothing here. Returns whether the store
    // changed.
    bool CatchUp();

    // The folders whose files are watched.
    QStringList Watched() const;

    // A burst of changes (a file, then "Config.ini") is read once, this long
    // after its first change.
    static constexpr int kSettleMs = 250;

signals:
    // The store took another program's change.
    void StoreChanged(const veltra::TChangedDays &days);
    // Another program (or the sync) wrote the events' folder.
    void EventsChanged();

private:
    void WatchFolders();
    void TakeReported();

    TScheduleStore &FStore;
    TFolderWatch FWatch;
    std::unique_ptr<QSocketNotifier> FNotifier;
    QTimer FSettle;
    std::set<std::string> FChanged;
    bool FLost = false; // changes went unreported: read everything
    bool FStarted = false;
};

} // namespace veltra
